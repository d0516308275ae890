#include "panels/framework/EquipImagePreload.h"

#include "panels/framework/EquipImages.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace EquipImages
{
    namespace
    {
        /** The images of one model, listed once: the image folders do not change while the
            program runs, and a rack is rebuilt at every change of it. */
        juce::Array<juce::File> listModelImages (const juce::String& model)
        {
            static std::mutex lock;
            static std::map<juce::String, juce::Array<juce::File>> listed;   // by the model's folder

            const auto dir = resolve ("Images/Equipment/" + model);
            const std::lock_guard<std::mutex> sl (lock);
            const auto known = listed.find (dir.getFullPathName());

            if (known != listed.end())
                return known->second;

            juce::Array<juce::File> files;

            if (dir != juce::File() && dir.isDirectory())
                files.addArray (dir.findChildFiles (juce::File::findFiles, false, "*.png;*.jpg"));

            const auto thumbnail = resolve ("Images/Thumbs/" + model + ".jpg");

            if (thumbnail.existsAsFile())
                files.add (thumbnail);

            listed[dir.getFullPathName()] = files;
            return files;
        }
    }

    juce::Array<juce::File> modelImageFiles (const juce::StringArray& models)
    {
        juce::Array<juce::File> files;

        for (const auto& model : models)
        {
            // resolve() refuses every unsafe segment; one segment only here.
            if (model.isNotEmpty() && ! model.containsChar ('/') && resolve ("Images/Equipment/" + model) != juce::File())
                files.addArray (listModelImages (model));
        }

        return files;
    }

    std::vector<juce::Image> preloadImages (const juce::Array<juce::File>& files)
    {
        std::vector<juce::Image> held;
        std::vector<juce::File> toLoad;

        for (const auto& file : files)
        {
            // The key the image cache files a file's image under.
            auto cached = juce::ImageCache::getFromHashCode (file.hashCode64());

            if (cached.isValid())
                held.push_back (std::move (cached));
            else if (std::find (toLoad.begin(), toLoad.end(), file) == toLoad.end())
                toLoad.push_back (file);
        }

        if (toLoad.empty())
            return held;

        // The image cache and the decoders may be used from any thread.
        std::vector<juce::Image> loaded (toLoad.size());
        std::atomic<size_t> next { 0 };
        const auto work = [&]
        {
            for (auto i = next++; i < toLoad.size(); i = next++)
                loaded[i] = juce::ImageCache::getFromFile (toLoad[i]);
        };

        const auto cores = (size_t) juce::jmax (1, juce::SystemStats::getNumCpus());
        const auto helpers = juce::jmin (toLoad.size(), cores, (size_t) 8) - 1;
        std::vector<std::thread> threads;

        for (size_t i = 0; i < helpers; ++i)
            threads.emplace_back (work);

        work();   // the message thread takes its share

        for (auto& t : threads)
            t.join();

        for (auto& image : loaded)
            if (image.isValid())
                held.push_back (std::move (image));

        return held;
    }
}
