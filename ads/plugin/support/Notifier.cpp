/*
 * Builds the one line format that ad notifiers share and writes it at error level, whatever the
 * event was.
 */
#include "ads/plugin/support/Notifier.hpp"

#include "engine/core/log.hpp"

namespace QiroPlugin::Support {

void Notifier::LogEvent(std::string_view _className, std::string_view _event, Enums::EAdNetworkType _network,
                        Enums::EAdUnitPrice _price, const std::string* _messageError) const {
    std::string line;
    line.reserve(96);
    line += '_';
    line += _className;
    line += "___";
    line += _event;
    line += "___";
    line += ToString(_network);
    line += "___";
    line += ToString(_price);
    // Null means the event carries no message; otherwise the text follows the price with no
    // separator.
    if (_messageError) {
        line += "messageError : ";
        line += *_messageError;
    }
    engine::Log::error(line);
}

}  // namespace QiroPlugin::Support
