(function () {
  var cap = $CAP$;
  function fail(e) {
    var message = e && e.message !== undefined ? e.message : e;
    return JSON.stringify({ ok: false, error: String(message).slice(0, 500) });
  }
  var asExpression = null;
  try {
    asExpression = new Function('return (' + $SCRIPT$ + '\n);');
  } catch (e) {
    if (!(e instanceof SyntaxError)) return fail(e);
  }
  var value;
  try {
    if (asExpression) {
      value = asExpression();
    } else {
      var statements = $SCRIPT$;
      value = /(^|[;\s{])return\b/.test(statements)
        ? new Function(statements)()
        : (0, eval)(statements);
    }
  } catch (e) {
    return fail(e);
  }
  var json;
  try {
    json = JSON.stringify(value);
  } catch (e) {
    json = undefined;
  }
  if (typeof json !== 'string') {
    try {
      json = JSON.stringify(String(value));
    } catch (e) {
      json = JSON.stringify('[unserializable]');
    }
  }
  if (json.length > cap) return JSON.stringify({ ok: true, truncated: true, result: json.slice(0, cap) });
  return '{"ok":true,"result":' + json + '}';
})()
