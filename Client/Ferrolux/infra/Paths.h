#pragma once

#include <juce_core/juce_core.h>

/** The folders Ferrolux reads and writes outside the host project.

    Every folder can be overridden, first by setOverrides (used by a session built from
    explicit options), then by an environment variable, so that tests and development runs
    never touch a system folder:

    | folder                | variable                   | default                                                          |
    |-----------------------|----------------------------|------------------------------------------------------------------|
    | userSupportDir        | FERROLUX_USER_DATA_DIR     | user's application-data folder + "Application Support/Halvorin/Ferrolux" |
    | commonSupportDir      | FERROLUX_COMMON_DATA_DIR   | all-users application-data folder + the same                     |
    | imagesDir             | FERROLUX_IMAGES_DIR        | commonSupportDir() + "Images"                                    |
    | desktopDir            | FERROLUX_DESKTOP_DIR       | the user's desktop                                               |
    | downloadsDir          | FERROLUX_DOWNLOAD_DIR      | the user's download folder                                       |
    | homeDir               | FERROLUX_HOME_DIR          | the user's home folder                                           |

    An override given as an empty text counts as absent. Nothing here creates a folder.
    All functions are safe on any thread but the audio thread.
*/
struct Paths
{
    /** The relative folder below the application-data folders. */
    static constexpr const char* supportSubPath = "Application Support/Halvorin/Ferrolux";

    /** user.xml, the user's presets.xml, user.key, website.json. */
    static juce::File userSupportDir();

    /** The factory presets.xml and the images. */
    static juce::File commonSupportDir();

    /** Root of the panel and server images ("Equipment/", "Thumbs/", "Servers/Backgrounds/", ...). */
    static juce::File imagesDir();

    /** A file below imagesDir(), e.g. imageFile ("Equipment/UA_1176/ua1176_bg.png").
        The relative path comes from our own tables, never from the network. */
    static juce::File imageFile (const juce::String& relativePath);

    /** Where the log file "Halvorin.txt" goes by default. */
    static juce::File desktopDir();

    /** The user's download folder. */
    static juce::File downloadsDir();

    /** The default of "recorderWavDir" and "sourceWavDir". */
    static juce::File homeDir();

    /** Process-wide overrides, taken before the environment. A default-constructed File
        removes that override. */
    static void setOverrides (const juce::File& userDataDir, const juce::File& commonDataDir);
    static void clearOverrides();
};
