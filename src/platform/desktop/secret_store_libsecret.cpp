// The saved password in the desktop's secret service, under the login id.

#include <memory>

#include <libsecret/secret.h>

#include "platform/settings/secret_store.h"

namespace {

// Items are matched by the schema name together with the login attribute, so changing either would
// leave passwords already saved unfindable. The entry with a null name ends the attribute list.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "net.morvandel.Client.Password",
        SECRET_SCHEMA_NONE,
        {{"login", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

class LibsecretStore final : public SecretStore {
public:
    bool Store(std::string_view account, std::string_view secret) override {
        // A string_view need not end in a zero byte, which the C calls require, so both are copied
        // first.
        const std::string login(account), value(secret);
        GError* error = nullptr;
        // Blocks the calling thread until the secret service replies. The last nullptr ends the
        // variable list of attributes and must stay.
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT,
                                                       "Morvandel password", value.c_str(), nullptr,
                                                       &error, "login", login.c_str(), nullptr);
        if (error) g_error_free(error);
        return ok;
    }
    std::optional<std::string> Lookup(std::string_view account) override {
        const std::string login(account);
        GError* error = nullptr;
        gchar* value =
            secret_password_lookup_sync(Schema(), nullptr, &error, "login", login.c_str(), nullptr);
        if (error) g_error_free(error);
        // A failed call and a login with no saved password both come out as nullopt.
        if (!value) return std::nullopt;
        std::string out(value);
        secret_password_free(value);
        return out;
    }
    void Forget(std::string_view account) override {
        const std::string login(account);
        GError* error = nullptr;
        // The outcome is dropped, so the caller does not learn whether an item was removed.
        secret_password_clear_sync(Schema(), nullptr, &error, "login", login.c_str(), nullptr);
        if (error) g_error_free(error);
    }
};

} // namespace

namespace desktop {
std::unique_ptr<SecretStore> MakeLibsecretStore() { return std::make_unique<LibsecretStore>(); }
} // namespace desktop
