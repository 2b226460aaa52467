namespace shell {
int ShellVersion() { return 1; }
} // namespace shell
