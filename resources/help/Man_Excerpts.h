// Man_Excerpts: the parts of a manual page that the help page shows as they
// stand, so that the two never say different things. The page marks each
// part with roff comments:
//
//   .\" help-page: NAME
//   ...roff...
//   .\" help-page: end
//
// and Man_Excerpt_Html turns a part into HTML: paragraphs (.PP, .P, .LP),
// tagged paragraphs (.TP, a run of them one definition list), line breaks
// (.br), the font macros (.B, .I, .BR, .RB, .IR, .RI, .BI, .IB, and \fB,
// \fI, \fR, \fP in the text) and the escapes \- \e \\ \& \~ "\ " \(lq \(rq
// \(aq \(dq \(em \(en \(mu. Bold becomes <code>, italic <em>; every piece of
// text is HTML-escaped. Anything else (another request, escape or control
// character) is refused with the line it is on, so nothing of the manual's
// text is silently left out. Pure functions; used by the help page's build
// tool (Help_Main), which escapes its own texts with Help_Html_Escape too.
#pragma once

#include <map>
#include <string>

struct Man_Excerpt {
  std::string Roff;    // its lines, without the markers
  int First_Line = 1;  // the page's line number of its first line
};

// The marked parts of `roff` by name. Throws std::runtime_error, naming the
// line, on a part that is not ended, is named twice, or is nested in another.
std::map<std::string, Man_Excerpt> Man_Excerpts(const std::string& roff);

// The part as HTML inside <div class="man-excerpt">. Throws
// std::runtime_error, naming the page's line, on what it does not turn
// into HTML.
std::string Man_Excerpt_Html(const Man_Excerpt& excerpt);

// `text` with the characters HTML gives a meaning to (& < > ") written as
// entities: what the help page puts between its tags.
std::string Help_Html_Escape(const std::string& text);
