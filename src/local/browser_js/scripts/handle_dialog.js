(function () {
  var accept = $ACCEPT$;
  var promptText = $PROMPT$;
  var dialog = window.__olvyDialog;
  if (!dialog) {
    dialog = { log: [] };
    window.__olvyDialog = dialog;
  }
  function text(message) {
    return (message === undefined ? '' : String(message)).slice(0, 300);
  }
  window.alert = function (message) {
    dialog.log.push({ type: 'alert', message: text(message) });
  };
  window.confirm = function (message) {
    dialog.log.push({ type: 'confirm', message: text(message), accepted: accept });
    return accept;
  };
  window.prompt = function (message, fallback) {
    var answer = null;
    if (accept) answer = promptText !== null ? promptText : fallback != null ? String(fallback) : '';
    dialog.log.push({ type: 'prompt', message: text(message), answered: answer !== null });
    return answer;
  };
  return JSON.stringify({
    ok: true,
    armed: accept ? 'accept' : 'dismiss',
    seen: dialog.log.splice(0, dialog.log.length),
    note: 'dialogs on this page now auto-answer; navigation resets this — re-arm after navigating'
  });
})()
