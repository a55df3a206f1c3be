/*
 * Writes the error page into the response body. Handsets get a minimal page with only the message
 * and a line telling them to go back with the phone's back button. Other browsers get a page that
 * shows the number after "Error:", the message, the logo and caution images from ctx.imageUrl, and
 * a back button.
 */
#include "cgi/error_page.h"

#include <cstdio>
#include <string>

#include "pages/html.h"

namespace corvane {

void ShowErrorPage(RequestContext& ctx, int number, std::string_view message) {
  Response& out = ctx.out;
  if (IsMobile(ctx)) {
    out.Write("<HTML>\n\n<TITLE>Corvane Error</TITLE>\n<BODY>\n<CENTER>Corvane Error</CENTER>\n");
    out.Write(message);
    out.Write("<br>\n電話機の\n戻るボタン\nで戻って下さい</BODY>\n</HTML>\n");
    return;
  }
  char number_text[32];
  // %.2d pads to at least two digits: 3 gives "Error:03" and -14 gives "Error:-14"; the buffer is
  // far larger than any int needs.
  std::snprintf(number_text, sizeof number_text, "Error:%.2d", number);
  const std::string& img = ctx.imageUrl;
  out.Write(
      "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">\n"
      "<TITLE>Caution</TITLE>\n</HEAD>\n"
      "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0023A5\" VLINK=\"#0023A5\" ALINK=\"#00187B\""
      " LEFTMARGIN=\"5\" TOPMARGIN=\"0\" MARGINWIDTH=\"5\" MARGINHEIGHT=\"0\">\n"
      "<BASEFONT SIZE=\"2\" FACE=\"ＭＳ Ｐゴシック, Osaka, sans-serif\">\n"
      "<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\"><TR><TD ALIGN=\"RIGHT\">"
      "<IMG SRC=\"");
  // The image URL is escaped for the attribute, while the message further down is written as
  // given.
  out.Write(EscapeAttribute(img));
  out.Write(
      "/logo_corvane_office.gif\" ALT=\"Corvane office\" BORDER=\"0\"></TD></TR></TABLE>\n"
      "<TABLE BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\"><TR><TD HEIGHT=\"70\"></TD></TR></TABLE>\n"
      "<CENTER>\n<TABLE WIDTH=\"350\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"5\">\n"
      "<TR><TD BGCOLOR=\"#4266D3\"><FONT COLOR=\"#FFFFFF\" FACE=\"ＭＳ Ｐゴシック, Osaka, sans-serif\">"
      "<IMG SRC=\"");
  out.Write(EscapeAttribute(img));
  out.Write("/caution.gif\" ALIGN=\"ABSMIDDLE\" ALT=\"\"> <B>");
  out.Write(number_text);
  out.Write(
      "</B></FONT></TD></TR>\n"
      "<TR><TD BGCOLOR=\"#D5E0FF\"><FONT SIZE=\"2\" FACE=\"ＭＳ Ｐゴシック, Osaka, sans-serif\">");
  out.Write(message);
  out.Write(
      "</FONT></TD></TR>\n"
      "<TR><TD BGCOLOR=\"#D5E0FF\" ALIGN=\"CENTER\"><FORM>"
      "<INPUT TYPE=\"RESET\" NAME=\"no\" VALUE=\"戻る\" onClick=\"history.back()\""
      " STYLE=\"font-family:Arial,Helvetica\"></FORM></TD></TR>\n"
      "</TABLE>\n</CENTER>\n</BODY>\n</HTML>\n");
}

}  // namespace corvane
