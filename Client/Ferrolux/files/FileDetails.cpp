/*
 * Builds server paths and the text that describes a stored file. fileDetailsText reads the node's
 * properties through nodeInt64, which turns missing values into 0, and passes them to the
 * formatters. Those clamp negative sizes, durations and rates to 0, so odd metadata still gives
 * readable text.
 */
#include "files/FileDetails.h"

#include "infra/SafeNames.h"

#include <cstdio>

namespace
{
    // Far enough for any real store, near enough that the calendar maths stays in range.
    constexpr juce::int64 latestDateMs = 253402300799000LL;   // 31 Dec 9999
}

juce::String joinServerPath (const juce::String& folder, const juce::String& name)
{
    // The top folder is the empty string, and its entries get no leading slash.
    return folder.isEmpty() ? name : folder + "/" + name;
}

juce::String lastPathSegment (const juce::String& path)
{
    return path.containsChar ('/') ? path.fromLastOccurrenceOf ("/", false, false) : path;
}

// The %g format keeps six significant digits and drops trailing zeros: 1536 bytes give "1.5" and
// 2048 give "2".
juce::String formatKilobytes (juce::int64 bytes)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%g", (double) juce::jmax ((juce::int64) 0, bytes) / 1024.0);
    return text;
}

juce::String formatMegabytes (juce::int64 bytes)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.1f", (double) juce::jmax ((juce::int64) 0, bytes) / 1048576.0);
    return text;
}

juce::String formatFileSize (juce::int64 bytes)
{
    // Just below the limit the rounding shows: 1048575 bytes give "1024 KB", one byte more gives
    // "1.0 MB".
    return bytes < 1048576 ? formatKilobytes (bytes) + " KB" : formatMegabytes (bytes) + " MB";
}

// Differs from formatFileSize in returning an empty string for zero or less.
juce::String formatStoreSize (juce::int64 bytes)
{
    if (bytes >= 1048576)
        return formatMegabytes (bytes) + " MB";

    return bytes >= 1 ? formatKilobytes (bytes) + " KB" : juce::String();
}

// Part seconds are dropped. 65000 ms gives "Dur: 1:05" and 3661000 ms gives "Dur: 1:01:01";
// minutes are padded just when hours are shown.
juce::String formatDuration (juce::int64 durationMs)
{
    const auto d = juce::jmax ((juce::int64) 0, durationMs);
    const auto hours = d / 3600000;
    const auto minutes = (d / 60000) % 60;
    const auto seconds = (d / 1000) % 60;
    const auto two = [] (juce::int64 v) { return juce::String (v).paddedLeft ('0', 2); };

    if (hours == 0)
        return "Dur: " + juce::String (minutes) + ":" + two (seconds);

    return "Dur: " + juce::String (hours) + ":" + two (minutes) + ":" + two (seconds);
}

juce::String ordinalSuffix (int day)
{
    // 11, 12 and 13 aren't listed and so get "th".
    if (day == 1 || day == 21 || day == 31) return "st";
    if (day == 2 || day == 22) return "nd";
    if (day == 3 || day == 23) return "rd";
    return "th";
}

// Shown in the local time zone, after limiting the value to the range from 1970 to latestDateMs.
juce::String formatStoreDate (juce::int64 createdAtMs)
{
    const juce::Time t (juce::jlimit ((juce::int64) 0, latestDateMs, createdAtMs));
    return juce::Time::getMonthName (t.getMonth(), true) + " " + juce::String (t.getDayOfMonth())
         + ordinalSuffix (t.getDayOfMonth()) + ", " + juce::String (t.getYear()) + " "
         + juce::String::formatted ("%02d:%02d:%02d", t.getHours(), t.getMinutes(), t.getSeconds());
}

juce::String formatRateLine (juce::int64 sampleRate, juce::int64 bitDepth, juce::int64 numChannels)
{
    const auto rate = juce::jmax ((juce::int64) 0, sampleRate);
    juce::String text;

    // 800 stays "800 Hz", while 44100 becomes "44.1 kHz".
    if (rate < 1000)
    {
        text = juce::String (rate) + " Hz";
    }
    else
    {
        char kHz[64];
        std::snprintf (kHz, sizeof (kHz), "%.1f", (double) rate / 1000.0);
        text = juce::String (kHz) + " kHz";
    }

    return text + "  |  " + juce::String (bitDepth) + "-bit  |  " + juce::String (numChannels) + " ch";
}

// Accepts numbers stored as integers, doubles or text, since the property's type isn't fixed.
// Anything else, a missing property included, gives 0.
juce::int64 nodeInt64 (const juce::ValueTree& node, const juce::Identifier& property)
{
    const auto& v = node[property];

    if (v.isInt() || v.isInt64() || v.isBool())
        return (juce::int64) v;

    if (v.isDouble())
        return toInt64Sat ((double) v);

    if (v.isString())
        return toInt64Sat (readDouble (v.toString().trim()));

    return 0;
}

bool liesInBounces (const juce::ValueTree& node)
{
    // Starts at the parent, so a folder named "Bounces" doesn't count as lying in itself, but a
    // file at any depth below it does.
    for (auto p = node.getParent(); p.isValid(); p = p.getParent())
        if (p["name"].toString() == "Bounces")
            return true;

    return false;
}

juce::String fileDetailsText (const juce::ValueTree& node)
{
    juce::StringArray lines;
    lines.add (node["name"].toString());
    const auto created = nodeInt64 (node, "created_at");

    // A missing creation time reads as 0, and the date line is then left out instead of showing
    // 1970.
    if (created >= 1)
        lines.add ((liesInBounces (node) ? "Created: " : "Uploaded: ") + formatStoreDate (created));

    lines.add (formatDuration (nodeInt64 (node, "duration_ms")) + "  |  Size: " + formatFileSize (nodeInt64 (node, "size")));
    lines.add (formatRateLine (nodeInt64 (node, "sample_rate"), nodeInt64 (node, "bit_depth"), nodeInt64 (node, "num_channels")));
    return lines.joinIntoString ("\n");
}
