#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** How the program writes its settings files (user.xml, presets.xml and the standalone's
    settings) and keeps one it cannot read.

    Writes go to a temporary file in the target's own folder, are flushed to disk and only then
    renamed over the target: a reader, or a crash or full disk mid-write, finds the old file or
    the new one whole, never a part of it. A file that cannot be read is moved aside before a
    fresh one takes its place, and a file kept aside earlier is never replaced.

    Any thread but the audio thread; callers serialise writes to one file. */
struct SettingsFile
{
    /** Writes the document as the settings files are written (XML declaration, lines wrapped
        at 60, CR LF) through writeAtomically. */
    static bool writeXml (const juce::XmlElement& xml, const juce::File& file);

    /** Creates the folder, lets write fill a temporary file beside file, flushes it and
        renames it over file. False when any step fails: file then stays as it was and the
        temporary file is removed. */
    static bool writeAtomically (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write);

    /** Moves file to "<name>.unreadable" beside it, or to "<name> (2).unreadable", "(3)" ...
        when that name is taken. Returns where it went; File() when file does not exist or
        could not be moved (it then stays where it was). */
    static juce::File keepAside (const juce::File& file);
};
