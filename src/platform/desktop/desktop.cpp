namespace desktop {
int DesktopVersion() { return 1; }
} // namespace desktop
