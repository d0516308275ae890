#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/** Keeps a secret (the account password's Base64 text) at rest in a protected form.

    Form: "sbox1:" + Base64 (24-byte nonce || ciphertext) of libsodium's
    XChaCha20-Poly1305 (IETF) with the associated data "Ferrolux user.xml password v1",
    under a 32-byte random key kept in the file "user.key" of the given folder. The key file
    is created with mode 0600 (exclusive create, never through a symbolic link) the first
    time something is protected; an existing key file that is not a regular file of exactly
    32 bytes, is owned by someone else, or can be read by group or others is refused, and
    then nothing can be protected or opened.

    Thread: any but the audio thread; one instance may be used from several threads. */
class SecretStore
{
public:
    /** The prefix of the protected form. */
    static constexpr const char* prefix = "sbox1:";

    /** keyFolder holds "user.key"; it is created when a key has to be written. */
    explicit SecretStore (const juce::File& keyFolder);
    ~SecretStore();

    /** The protected form of plain, or nullopt when no usable key exists or can be made.
        An empty plain text protects to an empty text (nothing to hide). */
    std::optional<juce::String> protect (const juce::String& plain) const;

    /** The plain text of a protected value, or nullopt when it has the wrong form, was
        changed, or the key is missing or refused. An empty value opens to an empty text. */
    std::optional<juce::String> unprotect (const juce::String& stored) const;

    /** True when stored carries a known protected prefix ("sbox1:" or, from a Windows
        machine, "dpapi1:"); anything else is a legacy plain value. */
    static bool hasProtectedPrefix (const juce::String& stored);

    juce::File getKeyFile() const;

private:
    bool loadKey (bool createIfMissing) const;

    juce::File keyFile;
    mutable juce::CriticalSection keyLock;
    mutable std::array<unsigned char, 32> key {};
    mutable bool keyLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SecretStore)
};
