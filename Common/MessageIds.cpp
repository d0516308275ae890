/*
 * Turns an id into text: the SEND_STATE exception is tested first because the generated enum knows
 * that id too, and unknown numbers fall through to the decimal form.
 */
#include "MessageIds.h"

#include "ClientAudioIntf.pb.h"

std::string messageIdName (int id)
{
    using Envelope = ClientAudio::msg_base;

    if (id == Envelope::SEND_STATE)
        return "CFS_SEND_STATE";

    if (Envelope::id_e_IsValid (id))
        return Envelope::id_e_Name (static_cast<Envelope::id_e> (id));

    return "UNKNOWN_MSG id: " + std::to_string (id);
}
