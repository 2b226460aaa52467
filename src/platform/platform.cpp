// The platform layer's translation unit of last resort: keeps the library non-empty while the
// layer grows folder by folder.
namespace platform {
int LayerVersion() { return 1; }
} // namespace platform
