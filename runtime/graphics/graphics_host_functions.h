// The graphics host functions, which the language and plug-ins (through
// mexCallMATLAB) call by name. Each has the shape of a plug-in's entry and
// raises the host's error on misuse before anything changes; a call asking
// more results than its entry's outputs is refused by the caller first. The arrays they
// create belong to the current call, or to the caller outside a call.
#pragma once

#include <span>

#include "mex_host.h"

namespace mexhost::graphics {

// plot(y), plot(x, Y), plot(x1, Y1, spec1, x2, Y2, ...), each pair with an
// optional line specification ('r--o'), then name and value pairs of line
// properties for every new line. x a real double vector of n values, Y a
// real double matrix with n columns (one line per row) or else n rows (one
// line per column); y alone is drawn against 1, 2, ... (a matrix one line per
// column). Draws into the current axes, opening a figure and axes when none
// is current; unless hold is on, replaces the lines there and resets the
// axes. Gives the column of the new lines' handles in plhs[0], also when no
// result is requested.
void plot(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// semilogx, semilogy, loglog: plot, then a logarithmic x scale, y scale or
// both (the axes' XScale and YScale); values that are not positive are not
// drawn on a log axis.
void semilogx(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void semilogy(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void loglog(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// line(x, y, 'Name', value, ...), line('XData', x, 'YData', y, ...): one
// line after those of the current axes, whatever hold says; gives its handle.
// scatter(x, y), scatter(x, y, area), scatter(x, y, area, color), then
// 'filled', a marker, and name and value pairs: the points as markers of that
// area in square points (default 36), drawn as plot draws; gives the handle.
// text(x, y, 'words', 'Name', value, ...): the words from the point, in
// black at 10 points unless Color or FontSize say; the limits and the legend
// leave texts out. Gives its handle.
void line(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void text(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void scatter(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// print(FILE, '-dpng' | '-dsvg' | '-dpdf', '-rDPI'), print(h, ...): the
// current figure (or h's) to FILE, in the format its extension names when no
// -d option does (else PNG; a name without one gets the format's), at
// kSavedResolution unless -r says. saveas(h, FILE), saveas(h, FILE, FORMAT):
// figure h (or the figure of object h) to FILE in FORMAT or its extension's.
void print(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void saveas(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// subplot(m, n, p), subplot(mnp): axes in cell p (or the cells of vector p,
// spanned) of an m-by-n grid of the current figure, counted along the rows
// from the top left: those already there, made current, else new ones in
// place of any they overlap. subplot(h) makes axes h current. axes() makes
// new axes over the whole figure, axes('Position', [l b w h]) with their box
// there (fractions of the figure), axes(h) makes h current. Each gives the
// axes' handle.
void subplot(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void axes_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// bar(y), bar(x, y), bar(..., width), bar(..., color), then name and value
// pairs: a series of bars (Type "bar") per column of a matrix y, side by side
// in each group (a row), or one series of a vector, from 0 to each height,
// width (default 0.8) of the least spacing of x wide, filled in the default
// colours in turn; barh the same along y. Drawn as plot draws; gives the
// series' handles. fill(x, y, c) and patch(x, y, c): the polygon through the
// points, closed, filled with c (Type "patch"); fill draws as plot does,
// patch adds to the axes whatever hold says.
// hist(y), hist(y, n), hist(y, centres): the counts of y's finite values in
// n bins (default 10) of equal width from its least value to its greatest, or
// in bins about the centres, drawn as touching bars; [counts, centres] =
// hist(...) gives them, as rows, and draws nothing.
void hist(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void bar(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void barh(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void fill(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void patch(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// imagesc(C), imagesc(x, y, C), then [low high] colour limits: the matrix as
// an image, each cell coloured through the figure's colormap from the least
// value (or low) to the greatest (or high), first row at the top, drawn as
// plot draws; x and y give the first and last cells' centres. Gives its
// handle. colorbar, colorbar('on' | 'off'): the colormap beside the axes.
// colormap(name), colormap(M): the figure's colormap, by name ('default',
// 'gray', 'hsv', 'jet', 'hot') or as an n-by-3 matrix; colormap gives it.
// gray(n), hsv(n), jet(n), hot(n): those maps of n colours (64 unless said).
void imagesc(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void colorbar(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void colormap(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void gray(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void hsv(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void jet(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void hot(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// stairs(y), stairs(x, y), then a line specification and name and value
// pairs: a line level from each point to the next one's abscissa, then to
// its ordinate. area(y), area(x, y), ...: the region between the curve and
// 0, filled (Type "area", FaceColor) in the next line colour. Both draw as
// plot draws and give the handle.
void stairs(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void area(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
// errorbar(y, e), errorbar(x, y, e), errorbar(x, y, below, above), then a
// line specification and pairs: the curve as plot draws it, and a capped bar
// from y - below to y + above at each point (one error may serve all), which
// the legend leaves out. Gives the curve's handle.
void errorbar(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// findobj(), findobj('Name', value, ...), findobj(h, 'Name', value, ...):
// the column of handles of the objects (every open one, or h and those under
// it), each before its children, whose properties have those values (text in
// any letter case, or the same numbers).
void findobj(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// Figures: figure() opens a new one, figure(n) makes figure n current
// (opening it); both give its number. close() closes the current figure,
// close(n) figure n, close('all') every one. clf() takes the current
// figure's axes away. gcf() gives the current figure's number, gca() the
// current axes' handle, opening them as needed.
void figure(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void close(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void clf(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void gcf(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void gca(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// get(h, 'Name') gives a property's value; set(h, 'Name', value, ...) sets
// properties of one or more objects, all or none.
void get_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void set_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// The current axes' annotations and controls, opening figure and axes as
// needed: title(text), xlabel(text), ylabel(text); legend(names...),
// legend({names}), legend('off' | 'show'); grid, hold (no argument: toggle;
// 'on' | 'off'); axis([x0 x1 y0 y1] | 'auto' | 'tight'), xlim([a b] |
// 'auto'), ylim, which give the limits when called with no argument.
void title(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void xlabel(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void ylabel(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void legend(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void grid(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void hold(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void axis(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void xlim(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void ylim(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// drawnow() brings the figure windows up to date (there are none without a
// display); drawnow takes and ignores 'limitrate', 'nocallbacks', 'update'
// and 'expose'. pause(seconds) waits that long (Inf: until Ctrl-C, which
// ends any wait early), looking after the windows as it waits.
// exportfigures('DIR'), exportfigures('DIR', 'Resolution', DPI) writes every
// open figure N as DIR/figureN.png, .svg and .pdf (figure_export.h).
void exportfigures(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

void drawnow(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void pause(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// Every graphics host function, by the name it is called by.
std::span<const HostFunctionEntry> host_functions();

}  // namespace mexhost::graphics
