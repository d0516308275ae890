/*
 * Seals short texts with authenticated encryption and opens them again, using a key held in a
 * file. Both directions go through loadKey, which reads the key file on first use and caches the
 * bytes for the life of the object. Only sealing may create that file; opening works with the key
 * that is already there. The cached key and its loaded flag are shared by all threads under
 * keyLock, and a failure at any step reaches the caller as an empty optional.
 */
#include "infra/SecretStore.h"

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Authenticated along with the ciphertext but not stored in it. Changing a single character
    // makes every value already saved fail to open.
    constexpr const char* associatedData = "Ferrolux user.xml password v1";
    constexpr size_t nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    constexpr size_t tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

    bool sodiumReady()
    {
        // sodium_init returns 1 when the library was already initialised, so only a negative
        // result is a failure. The static runs it once, even with several threads arriving
        // together.
        static const bool ready = sodium_init() >= 0;
        return ready;
    }

    /** Reads exactly key.size() bytes from an open key file after checking what it is. */
    bool readKeyFile (int fd, std::array<unsigned char, 32>& key)
    {
        struct stat st {};

        // The checks use the open descriptor, not the path, so the file examined is the one read.
        // Mode 0600 or 0400 passes, 0640 does not.
        if (fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode) || st.st_uid != geteuid()
            || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0 || st.st_size != (off_t) key.size())
            return false;

        size_t got = 0;

        while (got < key.size())
        {
            const auto n = ::read (fd, key.data() + got, key.size() - got);

            if (n < 0 && errno == EINTR)
                continue;

            // Zero means the file ended before the key was full.
            if (n <= 0)
                return false;

            got += (size_t) n;
        }

        return true;
    }

    // Loops because write may accept only part: if 20 of 32 bytes go out, the next call starts at
    // offset 20 with 12 left.
    bool writeAll (int fd, const unsigned char* data, size_t size)
    {
        size_t done = 0;

        while (done < size)
        {
            const auto n = ::write (fd, data + done, size - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            done += (size_t) n;
        }

        return true;
    }
}

SecretStore::SecretStore (const juce::File& keyFolder)
    : keyFile (keyFolder.getChildFile ("user.key"))
{
}

SecretStore::~SecretStore()
{
    sodium_memzero (key.data(), key.size());
}

juce::File SecretStore::getKeyFile() const
{
    return keyFile;
}

bool SecretStore::hasProtectedPrefix (const juce::String& stored)
{
    return stored.startsWith (prefix) || stored.startsWith ("dpapi1:");
}

bool SecretStore::loadKey (bool createIfMissing) const
{
    const juce::ScopedLock sl (keyLock);

    // Once loaded, the key stays fixed for this object, whatever later happens to the file.
    if (keyLoaded)
        return true;

    if (! sodiumReady())
        return false;

    const auto path = keyFile.getFullPathName();
    std::array<unsigned char, 32> candidate {};

    int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);

    // Only a missing file leads to creation. A symbolic link or a permission error gives a
    // different errno, so an existing key is never replaced.
    if (fd < 0 && errno == ENOENT && createIfMissing)
    {
        keyFile.getParentDirectory().createDirectory();
        fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

        if (fd >= 0)
        {
            randombytes_buf (candidate.data(), candidate.size());
            // The key is flushed to disk before it is adopted, so nothing gets sealed under a key
            // that was not stored.
            const bool ok = writeAll (fd, candidate.data(), candidate.size()) && ::fsync (fd) == 0;
            ::close (fd);

            if (! ok)
            {
                // A partly written file left behind would fail the size check on every later load.
                sodium_memzero (candidate.data(), candidate.size());
                ::unlink (path.toRawUTF8());
                return false;
            }

            key = candidate;
            sodium_memzero (candidate.data(), candidate.size());
            keyLoaded = true;
            return true;
        }

        // Another process created it in between: use theirs.
        if (errno == EEXIST)
            fd = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }

    if (fd < 0)
        return false;

    const bool ok = readKeyFile (fd, candidate);
    ::close (fd);

    if (ok)
    {
        key = candidate;
        keyLoaded = true;
    }

    sodium_memzero (candidate.data(), candidate.size());
    return ok;
}

std::optional<juce::String> SecretStore::protect (const juce::String& plain) const
{
    if (plain.isEmpty())
        return juce::String();

    if (! loadKey (true))
        return std::nullopt;

    const auto* message = reinterpret_cast<const unsigned char*> (plain.toRawUTF8());
    const auto messageBytes = plain.getNumBytesAsUTF8();

    juce::HeapBlock<unsigned char> sealed (nonceBytes + messageBytes + tagBytes, true);
    // A fresh nonce for each call, stored in front of the ciphertext because opening needs it. A
    // 10-byte text gives 24 + 10 + 16 = 50 bytes before Base64.
    randombytes_buf (sealed.get(), nonceBytes);

    unsigned long long sealedBytes = 0;

    {
        const juce::ScopedLock sl (keyLock);
        crypto_aead_xchacha20poly1305_ietf_encrypt (sealed.get() + nonceBytes, &sealedBytes,
                                                    message, messageBytes,
                                                    reinterpret_cast<const unsigned char*> (associatedData),
                                                    strlen (associatedData),
                                                    nullptr, sealed.get(), key.data());
    }

    return juce::String (prefix) + juce::Base64::toBase64 (sealed.get(), nonceBytes + (size_t) sealedBytes);
}

std::optional<juce::String> SecretStore::unprotect (const juce::String& stored) const
{
    if (stored.isEmpty())
        return juce::String();

    // Values with the "dpapi1:" prefix and plain legacy values both end here; hasProtectedPrefix
    // tells them apart.
    if (! stored.startsWith (prefix))
        return std::nullopt;

    juce::MemoryOutputStream decoded;

    if (! juce::Base64::convertFromBase64 (decoded, stored.substring ((int) strlen (prefix))))
        return std::nullopt;

    const auto total = decoded.getDataSize();

    // Below 24 + 16 = 40 bytes there is no room for nonce and tag, and the subtraction below could
    // wrap around.
    if (total < nonceBytes + tagBytes)
        return std::nullopt;

    // A newly made key could not open an existing value, so none is created here.
    if (! loadKey (false))
        return std::nullopt;

    const auto* sealed = static_cast<const unsigned char*> (decoded.getData());
    const auto cipherBytes = total - nonceBytes;
    juce::HeapBlock<unsigned char> opened (cipherBytes + 1, true);
    unsigned long long openedBytes = 0;

    int rc;

    {
        const juce::ScopedLock sl (keyLock);
        rc = crypto_aead_xchacha20poly1305_ietf_decrypt (opened.get(), &openedBytes, nullptr,
                                                         sealed + nonceBytes, cipherBytes,
                                                         reinterpret_cast<const unsigned char*> (associatedData),
                                                         strlen (associatedData),
                                                         sealed, key.data());
    }

    std::optional<juce::String> result;

    // Non-zero means the tag did not match: altered data, another key or other associated data.
    if (rc == 0)
    {
        const auto* text = reinterpret_cast<const char*> (opened.get());

        if (juce::CharPointer_UTF8::isValidString (text, (int) openedBytes))
            result = juce::String::fromUTF8 (text, (int) openedBytes);
    }

    // Wipes the decrypted bytes before the block is freed, also when the text was rejected.
    sodium_memzero (opened.get(), cipherBytes + 1);
    return result;
}
