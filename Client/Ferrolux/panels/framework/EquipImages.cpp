/*
 * Turns paths relative to the support folder into files and loads images from them through JUCE's
 * image cache. The loaders go through loadBelow, which leaves the path check to resolve, so a
 * refused path and a missing file both end as a null image. Thumbnails and server backgrounds must
 * be a single name and are checked for that first, while an equipment image may lie in a
 * subfolder. The two halving functions work on an image already loaded and share its pixels.
 */
#include "panels/framework/EquipImages.h"

#include "infra/Paths.h"

namespace EquipImages
{
    const juce::String appSupportPath { "Application Support/Halvorin/Ferrolux/" };
    const juce::String equipmentImagePath { appSupportPath + "Images/Equipment/" };
    const juce::String thumbImagePath { appSupportPath + "Images/Thumbs/" };
    const juce::String serverBackgroundImagePath { appSupportPath + "Images/Servers/Backgrounds/" };

    namespace
    {
        bool isPlainSegment (const juce::String& segment)
        {
            // A ".." would climb out of the folder; an empty name comes from a doubled or trailing
            // slash.
            if (segment.isEmpty() || segment == "." || segment == "..")
                return false;

            for (auto c : segment)
                if (c < 0x20 || c == 0x7f || c == ':' || c == '\\')
                    return false;

            return true;
        }

        juce::Image loadBelow (const juce::String& folderBelowSupport, const juce::String& file)
        {
            const auto target = resolve (folderBelowSupport + file);

            if (target == juce::File() || ! target.existsAsFile())
                return {};

            // Callers may be given the same cached pixels, so drawing into the returned image
            // would show wherever else it is used.
            return juce::ImageCache::getFromFile (target);
        }
    }

    juce::File getSupportFolder()
    {
        return Paths::commonSupportDir();
    }

    juce::File resolve (const juce::String& pathBelowSupportFolder)
    {
        if (pathBelowSupportFolder.startsWithChar ('/') || pathBelowSupportFolder.startsWithChar ('\\'))
            return {};

        // Images may have a root of their own (FERROLUX_IMAGES_DIR); everything else lies
        // directly below the support folder.
        auto segments = juce::StringArray::fromTokens (pathBelowSupportFolder, "/", {});
        auto root = getSupportFolder();

        // Paths::imagesDir() stands for the "Images" folder itself, so that segment is dropped:
        // "Images/Thumbs/a.jpg" is looked up as "Thumbs/a.jpg" below it. A bare "Images" keeps the
        // support folder as its root.
        if (segments.size() > 1 && segments[0] == "Images")
        {
            root = Paths::imagesDir();
            segments.remove (0);
        }

        auto target = root;

        for (const auto& segment : segments)
        {
            if (! isPlainSegment (segment))
                return {};

            target = target.getChildFile (segment);
        }

        // An empty path has no segments and leaves target equal to root, which is not a child of
        // itself, so it is refused here.
        return target.isAChildOf (root) ? target : juce::File();
    }

    juce::Image loadEquipmentImage (const juce::String& fileBelowEquipmentFolder)
    {
        return loadBelow ("Images/Equipment/", fileBelowEquipmentFolder);
    }

    juce::Image loadThumbnail (const juce::String& modelId)
    {
        // The model id comes from the server: one plain name, nothing that walks folders.
        if (modelId.containsChar ('/') || ! isPlainSegment (modelId))
            return {};

        return loadBelow ("Images/Thumbs/", modelId + ".jpg");
    }

    juce::Image loadServerBackground (const juce::String& fileName)
    {
        if (fileName.containsChar ('/') || ! isPlainSegment (fileName))
            return {};

        return loadBelow ("Images/Servers/Backgrounds/", fileName);
    }

    juce::Image topHalf (const juce::Image& image)
    {
        if (! image.isValid())
            return {};

        return image.getClippedImage ({ 0, 0, image.getWidth(), image.getHeight() / 2 });
    }

    juce::Image bottomHalf (const juce::Image& image)
    {
        if (! image.isValid())
            return {};

        // With an odd height the last row belongs to neither half: 41 rows give rows 0 to 19 on
        // top and 20 to 39 here.
        return image.getClippedImage ({ 0, image.getHeight() / 2, image.getWidth(), image.getHeight() / 2 });
    }
}
