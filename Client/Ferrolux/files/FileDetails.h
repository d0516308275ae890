#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Texts of the SOURCE tab about server files: paths, sizes, durations, rates and dates.
    Pure functions; every number from the store is taken as int64 and missing, negative or
    absurd values format without overflow. Any thread. */

/** folder + "/" + name, or the name alone for the store's root (an empty folder). */
juce::String joinServerPath (const juce::String& folder, const juce::String& name);

/** The text after the last "/" of a path; the whole path when it holds none. */
juce::String lastPathSegment (const juce::String& path);

/** bytes / 1024 in general notation with six significant digits ("292.969", "0.5", "1024"). */
juce::String formatKilobytes (juce::int64 bytes);

/** bytes / 1048576 with exactly one decimal. */
juce::String formatMegabytes (juce::int64 bytes);

/** A file's size: KB below 1048576 bytes, else MB ("0 KB" for an empty file). */
juce::String formatFileSize (juce::int64 bytes);

/** The store's total: MB from 1048576 bytes, KB from 1 byte, empty for nothing. */
juce::String formatStoreSize (juce::int64 bytes);

/** "Dur: 3:07" or "Dur: 1:00:00". */
juce::String formatDuration (juce::int64 durationMs);

/** "st", "nd", "rd" or "th" for a day of the month. */
juce::String ordinalSuffix (int day);

/** "Mar 3rd, 2024 14:05:09" in local time, from milliseconds since 1970. */
juce::String formatStoreDate (juce::int64 createdAtMs);

/** "48.0 kHz  |  24-bit  |  2 ch" or "800 Hz  |  16-bit  |  1 ch". */
juce::String formatRateLine (juce::int64 sampleRate, juce::int64 bitDepth, juce::int64 numChannels);

/** True when a folder above the node (up to the root) is named "Bounces". */
bool liesInBounces (const juce::ValueTree& node);

/** The details of a selected file node, three or four lines. */
juce::String fileDetailsText (const juce::ValueTree& node);

/** A number property of a store node as int64 (0 when missing or not a number). */
juce::int64 nodeInt64 (const juce::ValueTree& node, const juce::Identifier& property);
