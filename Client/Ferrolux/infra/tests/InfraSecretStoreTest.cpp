#include "infra/tests/InfraTestSupport.h"
#include "infra/SecretStore.h"

#include <sys/stat.h>

using namespace infra_test;

namespace
{
    int modeOf (const juce::File& f)
    {
        struct stat st {};
        ::stat (f.getFullPathName().toRawUTF8(), &st);
        return (int) (st.st_mode & 0777);
    }
}

TEST (SecretStore, protectedValuesOpenAgainAndDoNotShowThePlainText)
{
    TempFolder tmp;
    const auto folder = tmp.child ("support");   // not there yet: created with the key
    SecretStore store (folder);

    const juce::String plain ("c2VjcmV0IHBhc3N3b3Jk");
    const auto sealed = store.protect (plain);

    ASSERT_TRUE (sealed.has_value());
    EXPECT_TRUE (sealed->startsWith ("sbox1:"));
    EXPECT_FALSE (sealed->contains (plain));
    EXPECT_NE (*sealed, *store.protect (plain)) << "a fresh nonce each time";
    EXPECT_EQ (store.unprotect (*sealed), plain);

    // Another store over the same folder (the next start of the program) opens it too.
    EXPECT_EQ (SecretStore (folder).unprotect (*sealed), plain);

    EXPECT_EQ (store.getKeyFile(), folder.getChildFile ("user.key"));
    EXPECT_EQ (store.getKeyFile().getSize(), 32);
    EXPECT_EQ (modeOf (store.getKeyFile()), 0600);

    EXPECT_EQ (store.protect ({}), juce::String());
    EXPECT_EQ (store.unprotect ({}), juce::String());
}

TEST (SecretStore, changedWrongOrForeignValuesDoNotOpen)
{
    TempFolder tmp;
    SecretStore store (tmp());
    const auto sealed = *store.protect ("cGFzcw==");

    // Flip one character of the Base64 body.
    auto tampered = sealed;
    const int pos = tampered.length() - 5;
    tampered = tampered.substring (0, pos) + (tampered[pos] == 'A' ? "B" : "A") + tampered.substring (pos + 1);

    const juce::String cases[] = { tampered, "sbox1:", "sbox1:!!!notbase64", "sbox1:AAAA",
                                   "dpapi1:AAAAAAAA", "cGFzcw==" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c);
        EXPECT_FALSE (store.unprotect (c).has_value());
    }

    EXPECT_TRUE (SecretStore::hasProtectedPrefix ("dpapi1:AAAA"));
    EXPECT_FALSE (SecretStore::hasProtectedPrefix ("cGFzcw=="));

    // A value made under another key (a lost or replaced key file) does not open either.
    TempFolder other;
    EXPECT_FALSE (SecretStore (other()).unprotect (sealed).has_value());
}

TEST (SecretStore, keyFilesOthersCouldReadOrReplaceAreRefused)
{
    TempFolder tmp;
    const auto sealed = *SecretStore (tmp()).protect ("cGFzcw==");
    const auto keyFile = tmp.child ("user.key");

    ::chmod (keyFile.getFullPathName().toRawUTF8(), 0640);
    EXPECT_FALSE (SecretStore (tmp()).unprotect (sealed).has_value());
    EXPECT_FALSE (SecretStore (tmp()).protect ("x").has_value());

    ::chmod (keyFile.getFullPathName().toRawUTF8(), 0600);
    EXPECT_TRUE (SecretStore (tmp()).unprotect (sealed).has_value());

    // A key file of the wrong size.
    TempFolder shortKey;
    shortKey.child ("user.key").replaceWithText ("short");
    ::chmod (shortKey.child ("user.key").getFullPathName().toRawUTF8(), 0600);
    EXPECT_FALSE (SecretStore (shortKey()).protect ("x").has_value());

    // A symbolic link in place of the key file, even to a good key.
    TempFolder linked;
    ASSERT_TRUE (keyFile.createSymbolicLink (linked.child ("user.key"), true));
    EXPECT_FALSE (SecretStore (linked()).unprotect (sealed).has_value());
    EXPECT_FALSE (SecretStore (linked()).protect ("x").has_value());
}
