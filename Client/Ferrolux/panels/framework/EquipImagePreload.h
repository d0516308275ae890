#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace EquipImages
{
    /** The image files of the given models: every image below "Images/Equipment/<model>/" (a
        model's panel images lie in the folder of its model id) and the model's thumbnail. A
        model id that is not one plain name gives none. Any thread. */
    juce::Array<juce::File> modelImageFiles (const juce::StringArray& models);

    /** Loads, several at a time on threads of its own, the files the image cache does not hold
        yet, and returns the images of all the files that load: while the caller keeps them, the
        loaders (loadEquipmentImage and the others) find them in the cache instead of decoding
        them one after the other, which is what a cold first open of a full rack spent its time
        on. Message thread; returns once every file is loaded, with no thread left running. */
    std::vector<juce::Image> preloadImages (const juce::Array<juce::File>& files);
}
