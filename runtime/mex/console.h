// The host console: everything plug-ins print goes through here.
#pragma once

#include <functional>
#include <string_view>

namespace mexhost {

using ConsoleSink = std::function<void(std::string_view bytes)>;

// Replaces where console output goes (standard output by default); returns the
// sink it replaced. An empty sink restores standard output.
ConsoleSink set_console_sink(ConsoleSink sink);

void console_write(std::string_view bytes);

}  // namespace mexhost
