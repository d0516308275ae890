/*
 * Works out each folder at the moment of the call and caches nothing, so a changed override or
 * variable counts from the next call on. The two support folders ask the process-wide override
 * first, then the environment, then the platform; the other folders start at the environment.
 * Since imagesDir builds on commonSupportDir and downloadsDir on homeDir, redirecting the base
 * folder moves them too.
 */
#include "infra/Paths.h"

namespace
{
    juce::SpinLock overrideLock;
    juce::File userOverride, commonOverride;

    // File() means "no override" to the callers, for a variable that is unset, empty or only
    // blanks. An absolute value ignores the working folder: from /work, "data" gives /work/data
    // but "/srv/data" stays as it is.
    juce::File fromEnvironment (const char* name)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {}).trim();

        if (value.isEmpty())
            return {};

        // Relative overrides are taken from the working folder, as a shell user expects.
        return juce::File::getCurrentWorkingDirectory().getChildFile (value);
    }

    juce::File special (juce::File::SpecialLocationType type)
    {
        return juce::File::getSpecialLocation (type);
    }
}

juce::File Paths::userSupportDir()
{
    {
        // The inner block releases the spin lock before the slower environment and platform
        // lookups.
        const juce::SpinLock::ScopedLockType sl (overrideLock);

        if (userOverride != juce::File())
            return userOverride;
    }

    if (auto f = fromEnvironment ("FERROLUX_USER_DATA_DIR"); f != juce::File())
        return f;

    return special (juce::File::userApplicationDataDirectory).getChildFile (supportSubPath);
}

juce::File Paths::commonSupportDir()
{
    {
        const juce::SpinLock::ScopedLockType sl (overrideLock);

        if (commonOverride != juce::File())
            return commonOverride;
    }

    if (auto f = fromEnvironment ("FERROLUX_COMMON_DATA_DIR"); f != juce::File())
        return f;

    return special (juce::File::commonApplicationDataDirectory).getChildFile (supportSubPath);
}

juce::File Paths::imagesDir()
{
    if (auto f = fromEnvironment ("FERROLUX_IMAGES_DIR"); f != juce::File())
        return f;

    return commonSupportDir().getChildFile ("Images");
}

juce::File Paths::imageFile (const juce::String& relativePath)
{
    return imagesDir().getChildFile (relativePath);
}

juce::File Paths::desktopDir()
{
    if (auto f = fromEnvironment ("FERROLUX_DESKTOP_DIR"); f != juce::File())
        return f;

    return special (juce::File::userDesktopDirectory);
}

juce::File Paths::downloadsDir()
{
    if (auto f = fromEnvironment ("FERROLUX_DOWNLOAD_DIR"); f != juce::File())
        return f;

    // JUCE 7 has no download-folder location; it is "Downloads" in the home folder on
    // every desktop we support (XDG's user-dirs default, macOS and Windows alike).
    return homeDir().getChildFile ("Downloads");
}

juce::File Paths::homeDir()
{
    if (auto f = fromEnvironment ("FERROLUX_HOME_DIR"); f != juce::File())
        return f;

    return special (juce::File::userHomeDirectory);
}

void Paths::setOverrides (const juce::File& userDataDir, const juce::File& commonDataDir)
{
    const juce::SpinLock::ScopedLockType sl (overrideLock);
    // Both are replaced on each call, so passing File() for one drops its earlier override rather
    // than keeping it.
    userOverride = userDataDir;
    commonOverride = commonDataDir;
}

void Paths::clearOverrides()
{
    setOverrides ({}, {});
}
