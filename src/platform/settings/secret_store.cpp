/*
 * Hands out one process-wide store for saved secrets: the installed one, or else an in-memory map
 * built on first use.
 */
#include "platform/settings/secret_store.h"

namespace {
// Borrowed, not owned: whoever installs a store must reset this before destroying it.
SecretStore* g_installed = nullptr;
}

MemorySecretStore& DefaultSecretStore() {
    static MemorySecretStore store;
    return store;
}

SecretStore& GetSecretStore() { return g_installed ? *g_installed : DefaultSecretStore(); }

void SetSecretStore(SecretStore* store) { g_installed = store; }

bool MemorySecretStore::Store(std::string_view account, std::string_view secret) {
    if (!m_available) return false;
    // A second Store for the same account replaces the earlier secret.
    m_secrets.insert_or_assign(std::string(account), std::string(secret));
    return true;
}

std::optional<std::string> MemorySecretStore::Lookup(std::string_view account) {
    if (!m_available) return std::nullopt;
    auto it = m_secrets.find(account);
    if (it == m_secrets.end()) return std::nullopt;
    return it->second;
}

void MemorySecretStore::Forget(std::string_view account) {
    auto it = m_secrets.find(account);
    if (it != m_secrets.end()) m_secrets.erase(it);
}
