// Writes the stand-in image set: imagegen --out <folder> <list>...
// Every image of every list is drawn and written below <folder>; a list error stops the run.
#include "ImageList.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Exit status 2 means bad usage, 1 a list error or an image that could not be written, and 0
// success. All lists are parsed before anything is drawn, so one bad line in any list leaves the
// output folder untouched.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::File out;
    juce::StringArray listFiles;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        // "--out" as the last argument has no value to take, so it falls through and counts as a
        // list name.
        if (arg == "--out" && i + 1 < argc)
            out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else
            listFiles.add (arg);
    }

    if (out == juce::File() || listFiles.isEmpty())
    {
        std::cerr << "usage: imagegen --out <folder> <list>...\n";
        return 2;
    }

    std::vector<ImageEntry> entries;
    juce::StringArray errors;

    for (const auto& name : listFiles)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);

        if (! file.existsAsFile())
        {
            errors.add (name + ": no such list");
            continue;
        }

        const auto parsed = parseImageList (file.loadFileAsString(), file.getFileName(), errors);
        entries.insert (entries.end(), parsed.begin(), parsed.end());
    }

    if (! errors.isEmpty())
    {
        std::cerr << errors.joinIntoString ("\n") << "\n";
        return 1;
    }

    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);

    for (const auto& entry : entries)
    {
        const auto target = out.getChildFile (entry.path);
        target.getParentDirectory().createDirectory();
        // The image goes to a sibling file first, so a failed write leaves an existing target as
        // it was.
        const auto temp = target.getSiblingFile (target.getFileName() + ".tmp");
        // A JUCE file stream appends to an existing file, so leftovers of an earlier run must go
        // before the stream opens.
        temp.deleteFile();

        auto stream = temp.createOutputStream();
        auto& format = entry.path.endsWithIgnoreCase (".jpg") ? static_cast<juce::ImageFileFormat&> (jpeg)
                                                             : static_cast<juce::ImageFileFormat&> (png);

        if (stream == nullptr || ! format.writeImageToStream (drawImage (entry), *stream))
        {
            std::cerr << "cannot write " << target.getFullPathName() << "\n";
            return 1;
        }

        // Destroying the stream flushes and closes the file, which has to happen before it is
        // moved.
        stream.reset();
        temp.moveFileTo (target);
    }

    std::cout << "imagegen: " << entries.size() << " images in " << out.getFullPathName() << "\n";
    return 0;
}
