/*
 * Corvane Office: the calendar's pop-up windows (entry form, entry page).
 * Needs corvane.js, loaded before it.
 *
 *   submitButton2()   send the entry page's delete form (its last form),
 *                     after asking, and close the window
 *   submitButton3()   send the edit form as a new entry: the edited values
 *                     are added and the entry shown stays as it was
 *
 * The forms of the pop-ups post into the main frame ("main"). When the
 * window that opened the pop-up has no name (the calendar opened on its own,
 * outside the frames), it is given that name, so the answer still replaces
 * the view that opened the pop-up instead of opening a window of its own.
 *
 * This file is plain ASCII: it is served as it is, whatever the page's
 * character set.
 */

(function () {
  "use strict";

  var MAIN = "main";

  function opener() {
    try {
      return window.opener && !window.opener.closed ? window.opener : null;
    } catch (e) {
      return null;
    }
  }

  function retarget() {
    var main = opener();
    if (!main) return;
    var name;
    try {
      if (!main.name) main.name = MAIN;
      name = main.name;
    } catch (e) {
      return;
    }
    for (var i = 0; i < document.forms.length; i++) {
      var form = document.forms[i];
      if ((form.getAttribute("target") || "").toLowerCase() === MAIN) form.target = name;
    }
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", retarget);
  } else {
    retarget();
  }

  window.submitButton2 = function () {
    var forms = document.forms;
    if (forms.length < 2) return false;
    // "Delete this entry?"
    if (!window.confirm("\u3053\u306e\u4e88\u5b9a\u3092\u524a\u9664\u3057\u307e\u3059\u304b\uff1f")) return false;
    return window.okButton();
  };

  window.submitButton3 = function () {
    var form = document.forms.length ? document.forms[0] : null;
    if (!form) return false;
    if (form.elements.submittype) form.elements.submittype.value = "add";
    return window.submitButton();
  };
})();
