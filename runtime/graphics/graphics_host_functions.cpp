#include "graphics_host_functions.h"

namespace mexhost::graphics {

namespace {

constexpr HostFunctionEntry kHostFunctions[] = {
    {"plot", plot,
     "plot(y), plot(x, Y), plot(x1, Y1, 'r--o', x2, Y2, ...), then 'Name', value pairs: lines in the current "
     "axes; h = plot(...) gives their handles"},
    {"figure", figure, "figure, figure(n): opens a new figure, or makes figure n current; gives its number"},
    {"close", close, "close, close(n), close('all'): closes the current figure, figure n, or every one"},
    {"clf", clf, "clf: takes the current figure's axes away"},
    {"gcf", gcf, "gcf: the current figure's number, opening one when none is open"},
    {"gca", gca, "gca: the current axes' handle, opening them when needed"},
    {"get", get_function, "get(h, 'Name'): the value of a property of object h"},
    {"set", set_function, "set(h, 'Name', value, ...): sets properties of one or more objects, all or none"},
    {"title", title, "title(text): the current axes' title"},
    {"xlabel", xlabel, "xlabel(text): the current axes' x label"},
    {"ylabel", ylabel, "ylabel(text): the current axes' y label"},
    {"legend", legend, "legend(names...), legend({names}), legend('off'), legend('show'): the lines' legend"},
    {"grid", grid, "grid, grid('on'), grid('off'): grid lines at the ticks; alone it toggles them"},
    {"hold", hold, "hold, hold('on'), hold('off'): plot adds lines instead of replacing them; alone it toggles"},
    {"axis", axis, "axis([x0 x1 y0 y1]), axis('auto'), axis('tight'): the current axes' limits; axis gives them"},
    {"xlim", xlim, "xlim([a b]), xlim('auto'): the x limits; xlim gives them"},
    {"ylim", ylim, "ylim([a b]), ylim('auto'): the y limits; ylim gives them"},
    {"drawnow", drawnow, "drawnow: brings the figure windows up to date"},
    {"pause", pause, "pause(seconds): waits that long, looking after the windows; pause(Inf) until Ctrl-C"},
};

}  // namespace

std::span<const HostFunctionEntry> host_functions() { return kHostFunctions; }

}  // namespace mexhost::graphics
