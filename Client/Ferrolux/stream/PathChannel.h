#pragma once

#include "stream/RateConverter.h"
#include "stream/SpscRing.h"
#include "stream/StreamFormat.h"

#include <cstddef>
#include <memory>
#include <vector>

/** One channel of a stream path: its ring, its rate converter and its coder (an encoder on the
    way out, a decoder on the way in). A path keeps its channels across configurations, so a new
    configuration reuses what it can.
*/
template <typename Coder>
struct PathChannel
{
    SpscRing<float> ring;
    RateConverter converter;
    std::unique_ptr<Coder> coder;
    double dawRate = 0.0;   // what converter and coder are set up for (0: nothing yet)
    StreamFormat format;

    /** Sets the channel up for a configuration. A ring that already has the size is only
        emptied (nothing written before can be read), a converter between the same rates is
        reset and a coder of the same format started again; the rest is made afresh. Whatever a
        set-up throws leaves the channel to be set up afresh next time. Not on the audio thread.
    */
    void setUp (int ringCapacity, double newDawRate, const StreamFormat& newFormat, double fromRate, double toRate)
    {
        ring.setCapacity (ringCapacity);

        if (dawRate == newDawRate && format == newFormat)
        {
            converter.reset();
            coder->start (newFormat);
            return;
        }

        dawRate = 0.0;
        converter.prepare (fromRate, toRate);
        coder = Coder::create (newFormat);
        dawRate = newDawRate;
        format = newFormat;
    }
};

/** Sets up the first count channels of a path for a configuration, adding those it lacks, with
    setUp (channel, index). A channel whose set-up throws is dropped and the exception passed on.
*/
template <typename Channel, typename SetUp>
void setUpPathChannels (std::vector<std::unique_ptr<Channel>>& channels, size_t count, SetUp&& setUp)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (i == channels.size())
            channels.push_back (std::make_unique<Channel>());

        try
        {
            setUp (*channels[i], i);
        }
        catch (...)
        {
            channels.erase (channels.begin() + (std::ptrdiff_t) i);
            throw;
        }
    }
}
