namespace host {
int HostVersion() { return 1; }
} // namespace host
