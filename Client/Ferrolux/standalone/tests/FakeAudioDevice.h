/*
 * Lets a real JUCE device manager run without hardware. FakeDeviceType lists the setups it was
 * given and creates a FakeDevice with its own copy of the matching one; the manager then opens it
 * and starts it with a callback. A device thread or the test calls runBlock(), which feeds a
 * constant input to the callback and measures its output. Types and devices share one
 * FakeDeviceProbe, through which the test sets the input and reads block counts and peaks, even
 * after the manager has gone.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <mutex>
#include <thread>

/*  A device type for the output-device dialog and the holder, with devices described by the
    test: their names, rates, buffer sizes and channel names, a control-panel flag, and a device
    that refuses to open. Devices call back from their own thread, or only when the test runs a
    block itself (manual mode).
*/

struct FakeDeviceSetup
{
    juce::String name;
    // The last entry is the fallback when open() is asked for a rate that is not listed; an empty
    // list gives a current rate of 0.
    juce::Array<double> rates { 44100.0, 48000.0 };
    // The middle entry is the default size, here 480.
    juce::Array<int> bufferSizes { 256, 480, 512 };
    // The number of names sets the number of channels; open() drops requested channels beyond it.
    juce::StringArray outputNames { "Out 1", "Out 2" };
    juce::StringArray inputNames { "In 1", "In 2" };
    bool controlPanel = false;
    bool failsToOpen = false;
    bool noDeviceObject = false;   // the type lists the name but makes no device for it
    int reportedBufferSize = -1;   // >= 0: what the open device reports, whatever was asked
};

/** What the devices saw; shared with the test and outliving the device manager. */
struct FakeDeviceProbe
{
    // Counts blocks that a callback has finished; a runBlock() without a callback does not add to
    // it.
    std::atomic<int> blocks { 0 };
    // Stays 0 as long as nobody uses a type or its devices once the type has been destroyed.
    std::atomic<int> callsAfterTypeGone { 0 };
    std::atomic<bool> typeGone { false };
    // A running maximum that the devices raise but do not reset; a test sets it to 0 before it
    // listens.
    std::atomic<float> outputPeak { 0.0f };
    // Read in start() alone, so it has to be set before the device starts; a later change leaves a
    // running thread as it is.
    std::atomic<bool> manual { false };
    std::atomic<float> inputValue { 0.0f };

    void touch() noexcept
    {
        if (typeGone)
            ++callsAfterTypeGone;
    }
};

class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (const FakeDeviceSetup& s, const juce::String& typeName, std::shared_ptr<FakeDeviceProbe> p)
        : juce::AudioIODevice (s.name, typeName), setup (s), probe (std::move (p))
    {
    }

    // Stops the thread before the members go: destroying a std::thread that is still joinable ends
    // the program.
    ~FakeDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { probe->touch(); return setup.outputNames; }
    juce::StringArray getInputChannelNames() override { probe->touch(); return setup.inputNames; }
    juce::Array<double> getAvailableSampleRates() override { probe->touch(); return setup.rates; }
    juce::Array<int> getAvailableBufferSizes() override { probe->touch(); return setup.bufferSizes; }
    // Three sizes give index 3 / 2 = 1, the second entry; an empty list gives 0.
    int getDefaultBufferSize() override { return setup.bufferSizes.isEmpty() ? 0 : setup.bufferSizes[setup.bufferSizes.size() / 2]; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int bufferSize) override
    {
        probe->touch();
        // A device may be opened again with other settings, so the old thread and callback are
        // stopped before the buffers they use are resized. This also leaves a device that fails to
        // open closed.
        close();

        if (setup.failsToOpen)
            return "The device \"" + setup.name + "\" could not be opened";

        activeInputs = inputs;
        // Clears the bits above the existing channels: with two names, a request of 0b1111 becomes
        // 0b0011. Later channel counts rely on this.
        activeInputs.setRange (setup.inputNames.size(), 256, false);
        activeOutputs = outputs;
        activeOutputs.setRange (setup.outputNames.size(), 256, false);
        // An unlisted rate is replaced rather than refused: 96000 on a device with 44100 and 48000
        // gives 48000.
        currentRate = setup.rates.contains (rate) ? rate : (setup.rates.isEmpty() ? 0.0 : setup.rates.getLast());
        currentBufferSize = setup.reportedBufferSize >= 0 ? setup.reportedBufferSize
                                                         : (setup.bufferSizes.contains (bufferSize) ? bufferSize : getDefaultBufferSize());
        // Leaves room for blocks longer than the reported size, which tests use on purpose, such
        // as 1000 samples on a 480-sample device. The buffers also keep at least one channel when
        // none is active.
        const auto capacity = juce::jmax (4096, currentBufferSize);
        outputBuffer.setSize (juce::jmax (1, activeOutputs.countNumberOfSetBits()), capacity);
        inputBuffer.setSize (juce::jmax (1, activeInputs.countNumberOfSetBits()), capacity);
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        probe->touch();

        if (! opened || newCallback == nullptr || callback != nullptr)
            return;

        // The callback is prepared before it is published below, so no block can reach it too
        // early, and it is called without holding the mutex.
        newCallback->audioDeviceAboutToStart (this);
        {
            const std::lock_guard<std::mutex> lock (callbackMutex);
            callback = newCallback;
        }

        if (! probe->manual)
        {
            // Set before the thread exists; otherwise its loop could see false and end at once.
            running = true;
            thread = std::thread ([this]
            {
                // Roughly the length of one block: 480 samples at 48000 Hz give 10 ms. The limits
                // keep it between 2 and 50 ms, and a rate of 0 counts as 1 to avoid a division by
                // zero.
                const auto periodMs = juce::jlimit (2, 50, (int) (1000.0 * currentBufferSize / juce::jmax (1.0, currentRate)));

                while (running)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (periodMs));
                    runBlock (juce::jmax (1, currentBufferSize));
                }
            });
        }
    }

    void stop() override
    {
        // The thread is joined before the mutex is taken. It needs that mutex in runBlock(), so
        // joining while holding it would deadlock. A second call finds no thread and no callback
        // and does nothing.
        running = false;

        if (thread.joinable())
            thread.join();

        juce::AudioIODeviceCallback* old = nullptr;
        {
            const std::lock_guard<std::mutex> lock (callbackMutex);
            // Taking the callback out under the lock waits for a block the test may be running and
            // makes sure audioDeviceStopped() is called once per start.
            std::swap (old, callback);
        }

        if (old != nullptr)
            old->audioDeviceStopped();
    }

    /** One device block of n samples (n up to 4096), inputs at the probe's input value. */
    void runBlock (int n)
    {
        // Held for the whole block, so that the callback cannot be removed while it is in use. The
        // callback must therefore not stop the device from inside a block.
        const std::lock_guard<std::mutex> lock (callbackMutex);

        if (callback == nullptr)
            return;

        for (int c = 0; c < inputBuffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (inputBuffer.getWritePointer (c), probe->inputValue.load(), n);

        // Removes the previous block, so the peak below measures what this callback wrote.
        outputBuffer.clear();
        callback->audioDeviceIOCallbackWithContext (inputBuffer.getArrayOfReadPointers(), activeInputs.countNumberOfSetBits(),
                                                    outputBuffer.getArrayOfWritePointers(), activeOutputs.countNumberOfSetBits(),
                                                    n, {});
        ++probe->blocks;

        float peak = 0.0f;
        // Only active channels are measured; with none active the peak is 0.
        for (int c = 0; c < activeOutputs.countNumberOfSetBits(); ++c)
            peak = juce::jmax (peak, outputBuffer.getMagnitude (c, 0, n));

        probe->outputPeak = juce::jmax (probe->outputPeak.load(), peak);
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return currentBufferSize; }
    double getCurrentSampleRate() override { return currentRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    bool hasControlPanel() const override { return setup.controlPanel; }
    bool showControlPanel() override { return false; }

    // A copy, so setSetups() on the type does not change a device that already exists.
    const FakeDeviceSetup setup;

private:
    std::shared_ptr<FakeDeviceProbe> probe;
    juce::BigInteger activeInputs, activeOutputs;
    double currentRate = 0.0;
    int currentBufferSize = 0;
    bool opened = false;
    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    // Guards the callback pointer and the buffers for the length of a block.
    std::mutex callbackMutex;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::atomic<bool> running { false };
    std::thread thread;
};

class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType (const juce::String& name, std::vector<FakeDeviceSetup> deviceSetups,
                    std::shared_ptr<FakeDeviceProbe> p, bool separateInputsAndOutputs = true)
        : juce::AudioIODeviceType (name), setups (std::move (deviceSetups)), probe (std::move (p)),
          separate (separateInputsAndOutputs)
    {
    }

    // From here on touch() counts each call as one made too late.
    ~FakeDeviceType() override { probe->typeGone = true; }

    void scanForDevices() override { probe->touch(); }

    // The flag for inputs or outputs is ignored: both sides show the same list.
    juce::StringArray getDeviceNames (bool) const override
    {
        probe->touch();
        juce::StringArray names;
        for (auto& s : setups)
            names.add (s.name);
        return names;
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        // Matches by name; null and a device no longer listed both give -1.
        return device != nullptr ? getDeviceNames (false).indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return separate; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        probe->touch();
        // The output name wins, and the input name is used when no output is asked for.
        const auto& wanted = outputName.isNotEmpty() ? outputName : inputName;

        for (auto& s : setups)
            if (s.name == wanted && ! s.noDeviceObject)
                return new FakeDevice (s, getTypeName(), probe);

        // Reached for an unknown name and for a listed one marked noDeviceObject.
        return nullptr;
    }

    /** Replaces the devices and tells the listeners, as a type does when a device is unplugged. */
    void setSetups (std::vector<FakeDeviceSetup> newSetups)
    {
        // The new list is in place before the listeners are told, because they ask for the names
        // during the call.
        setups = std::move (newSetups);
        callDeviceChangeListeners();
    }

private:
    std::vector<FakeDeviceSetup> setups;
    std::shared_ptr<FakeDeviceProbe> probe;
    bool separate;
};
