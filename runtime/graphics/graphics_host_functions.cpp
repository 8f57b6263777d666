#include "graphics_host_functions.h"

namespace mexhost::graphics {

namespace {

constexpr HostFunctionEntry kHostFunctions[] = {
    {"plot", plot},     {"figure", figure},    {"close", close},      {"clf", clf},     {"gcf", gcf},
    {"gca", gca},       {"get", get_function}, {"set", set_function}, {"title", title}, {"xlabel", xlabel},
    {"ylabel", ylabel}, {"legend", legend},    {"grid", grid},        {"hold", hold},   {"axis", axis},
    {"xlim", xlim},     {"ylim", ylim},        {"drawnow", drawnow},  {"pause", pause},
};

}  // namespace

std::span<const HostFunctionEntry> host_functions() { return kHostFunctions; }

}  // namespace mexhost::graphics
