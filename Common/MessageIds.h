#pragma once

#include <string>

/** Returns the printable name of a server-link message id, for log lines.

    Ids 0 to 70 give the name of their ClientAudio::msg_base::id_e value, except
    46, which is printed as "CFS_SEND_STATE". Every other value gives
    "UNKNOWN_MSG id: " followed by the number in decimal (with its minus sign).

    Any thread; has no state.
*/
std::string messageIdName (int id);
