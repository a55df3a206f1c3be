/*
 * Corvane Office: the page functions that generated links and buttons call.
 *
 *   winopen(url)          open url in the small dialog window
 *   winopen2(url)         open url in the larger entry window
 *   subWin1(url) ..       open url in the window "window1" .. "window10";
 *   subWin10(url)         without url, the page's own address for that
 *                         window is used (var corvaneSubWin = {1: "...", ...})
 *   submitButton(url)     send the page's form (to url when given); a dialog
 *                         whose form posts into another frame then closes
 *   okButton(name)        send the form `name` (default: the page's last
 *                         form, which reloads the main frame) and close
 *   closeWin()            send the page's form and close the dialog
 *   closeWindow()         close the dialog without sending anything
 *
 * This file is plain ASCII: it is served as it is, whatever the page's
 * character set.
 */

(function () {
  "use strict";

  var SMALL = "width=560,height=460,resizable=yes,scrollbars=yes,status=no,toolbar=no,menubar=no";
  var LARGE = "width=680,height=600,resizable=yes,scrollbars=yes,status=no,toolbar=no,menubar=no";

  function open(url, name, features) {
    if (!url) return null;
    var win = window.open(url, name, features);
    if (win) win.focus();
    return win;
  }

  function firstForm() {
    return document.forms.length ? document.forms[0] : null;
  }

  function lastForm() {
    return document.forms.length ? document.forms[document.forms.length - 1] : null;
  }

  // A form is sent once per click: the default action of a submit button
  // whose onClick has already sent the form must not send it again. The mark
  // goes after a moment, so the same form can be sent again later (a page
  // that stays, or one the browser brings back).
  function markSent(form) {
    if (form.getAttribute("data-corvane-sent")) return false;
    form.setAttribute("data-corvane-sent", "1");
    window.setTimeout(function () { form.removeAttribute("data-corvane-sent"); }, 1000);
    return true;
  }

  document.addEventListener("submit", function (event) {
    if (!markSent(event.target)) event.preventDefault();
  }, true);

  // Whether a form's answer goes to another window or frame, so that the
  // dialog it stands in may close.
  function postsElsewhere(form) {
    var target = (form.getAttribute("target") || "").toLowerCase();
    return target !== "" && target !== "_self";
  }

  function closeSoon() {
    // The answer of the form is on its way into the other frame; leave the
    // browser a moment to start it before this window goes.
    if (window.opener) window.setTimeout(function () { window.close(); }, 400);
  }

  function send(form, closeAfter) {
    if (!form) return false;
    if (!markSent(form)) return false;
    form.submit();
    if (closeAfter && postsElsewhere(form)) closeSoon();
    return false;
  }

  window.winopen = function (url) {
    open(url, "corvane_dialog", SMALL);
  };

  window.winopen2 = function (url) {
    open(url, "corvane_entry", LARGE);
  };

  function subWin(n, url) {
    var table = window.corvaneSubWin || {};
    open(url || table[n], "window" + n, n === 1 || n === 4 ? LARGE : SMALL);
  }

  for (var n = 1; n <= 10; n++) {
    window["subWin" + n] = (function (n) {
      return function (url) { subWin(n, url); };
    })(n);
  }

  window.submitButton = function (url) {
    var form = firstForm();
    if (!form) return false;
    if (typeof url === "string" && url !== "") form.action = url;
    return send(form, true);
  };

  window.okButton = function (name) {
    var form = (name && document.forms[name]) || lastForm();
    if (form) {
      send(form, false);
      if (window.opener) closeSoon();
    } else {
      window.close();
    }
    return false;
  };

  window.closeWin = function () {
    var form = firstForm();
    if (form && !form.getAttribute("data-corvane-sent")) {
      send(form, false);
    }
    closeSoon();
    return false;
  };

  window.closeWindow = function () {
    window.close();
    return false;
  };
})();
