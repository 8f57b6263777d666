/*
 * Lists the graphics functions offered to a script, each under the name the script calls. An entry
 * joins that name to the function that does the work, a number of results and a help text showing
 * the forms of the call. Nothing is called while the table is made. The functions work on shared
 * state, the open figures with their current figure and axes, so the order of a script's calls
 * matters: figure(2) makes figure 2 current, and a later clf, gcf or print without a handle then
 * works on that one.
 */
#include "graphics_host_functions.h"

namespace mexhost::graphics {

// The number in an entry matches the results its function can write to plhs: hist has 2, as it
// fills plhs[1] when nlhs is 2 or more, while close and set have 0 and leave plhs alone. The name
// is a string of its own and need not be the C++ one: axes, get and set are served by
// axes_function, get_function and set_function. The help texts repeat defaults by hand, such as
// print's 150 dpi and hist's 10 bins, so they do not follow when kSavedResolution or the starting
// value of bins changes.
std::span<const HostFunctionEntry> host_functions() {
  // Made on first use, so that no other file's start-up sees it unmade.
  static const HostFunctionEntry kHostFunctions[] = {
      {"plot", plot, 1,
       "plot(y), plot(x, Y), plot(x1, Y1, 'r--o', x2, Y2, ...), then 'Name', value pairs: lines in the current "
       "axes; h = plot(...) gives their handles"},
      {"semilogx", semilogx, 1, "semilogx(...): plot(...) on a logarithmic x axis"},
      {"semilogy", semilogy, 1, "semilogy(...): plot(...) on a logarithmic y axis"},
      {"loglog", loglog, 1, "loglog(...): plot(...) on logarithmic x and y axes"},
      {"line", line, 1,
       "line(x, y, 'Name', value, ...): a line added to the current axes whatever hold says; h = line(...) gives "
       "its handle"},
      {"text", text, 1,
       "text(x, y, 'words', 'Color', c, 'FontSize', points, ...): words from the point; h = text(...) gives the "
       "handle"},
      {"scatter", scatter, 1,
       "scatter(x, y), scatter(x, y, area, color, 'filled', marker, 'Name', value, ...): the points as markers; "
       "h = scatter(...) gives the handle"},
      {"print", print, 0,
       "print(FILE, '-dpng' | '-dsvg' | '-dpdf', '-rDPI'), print(h, ...): the current figure, or h, to FILE "
       "(150 dpi unless -r says)"},
      {"saveas", saveas, 0, "saveas(h, FILE), saveas(h, FILE, 'png' | 'svg' | 'pdf'): figure h to FILE"},
      {"subplot", subplot, 1,
       "subplot(m, n, p), subplot(mnp), subplot(h): axes in cell p of an m-by-n grid (p may list cells to span), "
       "made current; gives their handle"},
      {"axes", axes_function, 1,
       "axes, axes('Position', [left bottom width height]), axes(h): new axes, or axes h, made current; gives the "
       "handle"},
      {"bar", bar, 1,
       "bar(y), bar(x, y), bar(..., width), bar(..., color, 'Name', value, ...): bars from 0, a series per column; "
       "h = bar(...) gives the series' handles"},
      {"hist", hist, 2,
       "hist(y), hist(y, n), hist(y, centres): a histogram of 10 or n bins, or about the centres; [counts, centres] "
       "= hist(...) gives them and draws nothing"},
      {"barh", barh, 1, "barh(...): bar(...) along the y axis"},
      {"fill", fill, 1, "fill(x, y, color, 'Name', value, ...): the polygon through the points, filled"},
      {"patch", patch, 1, "patch(x, y, color, 'Name', value, ...): a filled polygon added whatever hold says"},
      {"imagesc", imagesc, 1,
       "imagesc(C), imagesc(x, y, C), imagesc(..., [low high]): the matrix as an image through the colormap; gives "
       "its handle"},
      {"colorbar", colorbar, 0, "colorbar, colorbar('off'): the colormap beside the current axes"},
      {"colormap", colormap, 1,
       "colormap(name), colormap(M): the figure's colormap ('default', 'gray', 'hsv', 'jet', 'hot', or n-by-3); "
       "colormap gives it"},
      {"gray", gray, 1, "gray(n): n greys from black to white (64 unless said), as an n-by-3 colormap"},
      {"hsv", hsv, 1, "hsv(n): n hues round the colour wheel (64 unless said), as an n-by-3 colormap"},
      {"jet", jet, 1, "jet(n): n colours from dark blue through cyan and yellow to dark red, as an n-by-3 colormap"},
      {"hot", hot, 1, "hot(n): n colours from black through red and yellow to white, as an n-by-3 colormap"},
      {"stairs", stairs, 1, "stairs(y), stairs(x, y, spec, 'Name', value, ...): the curve as steps; gives the handle"},
      {"area", area, 1,
       "area(y), area(x, y, 'Name', value, ...): the region under the curve, filled; gives the handle"},
      {"errorbar", errorbar, 1,
       "errorbar(x, y, e), errorbar(x, y, below, above), then spec and pairs: the curve with capped error bars"},
      {"findobj", findobj, 1,
       "findobj('Name', value, ...), findobj(h, 'Name', value, ...): the handles of the objects, all or under h, "
       "whose properties have those values"},
      {"figure", figure, 1, "figure, figure(n): opens a new figure, or makes figure n current; gives its number"},
      {"close", close, 0, "close, close(n), close('all'): closes the current figure, figure n, or every one"},
      {"clf", clf, 0, "clf: takes the current figure's axes away"},
      {"gcf", gcf, 1, "gcf: the current figure's number, opening one when none is open"},
      {"gca", gca, 1, "gca: the current axes' handle, opening them when needed"},
      {"get", get_function, 1, "get(h, 'Name'): the value of a property of object h"},
      {"set", set_function, 0, "set(h, 'Name', value, ...): sets properties of one or more objects, all or none"},
      {"title", title, 0, "title(text): the current axes' title"},
      {"xlabel", xlabel, 0, "xlabel(text): the current axes' x label"},
      {"ylabel", ylabel, 0, "ylabel(text): the current axes' y label"},
      {"legend", legend, 0, "legend(names...), legend({names}), legend('off'), legend('show'): the lines' legend"},
      {"grid", grid, 0, "grid, grid('on'), grid('off'): grid lines at the ticks; alone it toggles them"},
      {"hold", hold, 0, "hold, hold('on'), hold('off'): plot adds lines instead of replacing them; alone it toggles"},
      {"axis", axis, 1, "axis([x0 x1 y0 y1]), axis('auto'), axis('tight'): the current axes' limits; axis gives them"},
      {"xlim", xlim, 1, "xlim([a b]), xlim('auto'): the x limits; xlim gives them"},
      {"ylim", ylim, 1, "ylim([a b]), ylim('auto'): the y limits; ylim gives them"},
      {"drawnow", drawnow, 0, "drawnow: brings the figure windows up to date"},
      {"exportfigures", exportfigures, 0,
       "exportfigures('DIR'), exportfigures('DIR', 'Resolution', DPI): every open figure N as DIR/figureN.png, .svg "
       "and .pdf"},
      {"pause", pause, 0, "pause(seconds): waits that long, looking after the windows; pause(Inf) until Ctrl-C"},
  };
  // The array turns into a span, which holds a pointer and a count and copies no entry. It stays
  // valid after the return because the array is static and lives until the program ends; with a
  // plain local array the span would be left dangling. The count comes from the array's type, so
  // adding or removing an entry needs no number changed. Later calls view the same array, and its
  // const entries cannot be changed through the span.
  return kHostFunctions;
}

}  // namespace mexhost::graphics
