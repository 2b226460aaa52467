#pragma once
// Where a saved password goes: the desktop's secret store, never a settings file. The desktop
// back end installs the libsecret store; headless runs get an in-memory one that tests control.

#include <map>
#include <optional>
#include <string>
#include <string_view>

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // False when the store cannot take it (no secret service, locked, refused).
    virtual bool Store(std::string_view account, std::string_view secret) = 0;
    virtual std::optional<std::string> Lookup(std::string_view account) = 0;
    virtual void Forget(std::string_view account) = 0;
};

// The store in use; never null (the in-memory one until a back end installs another).
SecretStore& GetSecretStore();
// Installs a store; null goes back to the in-memory one. The caller keeps ownership.
void SetSecretStore(SecretStore* store);

class MemorySecretStore : public SecretStore {
public:
    bool Store(std::string_view account, std::string_view secret) override;
    std::optional<std::string> Lookup(std::string_view account) override;
    void Forget(std::string_view account) override;
    // A store that is not available refuses every Store and finds nothing.
    void SetAvailable(bool available) { m_available = available; }
    size_t Count() const { return m_secrets.size(); }

private:
    bool m_available = true;
    std::map<std::string, std::string, std::less<>> m_secrets;
};

// The in-memory store used while no other is installed.
MemorySecretStore& DefaultSecretStore();
