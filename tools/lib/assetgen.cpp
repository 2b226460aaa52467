namespace assetgen {
int GeneratorVersion() { return 1; }
} // namespace assetgen
