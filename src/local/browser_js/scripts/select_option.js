(function () {
$REF_LIBRARY$
  var ref = $REF$;
  var selector = $SELECTOR$;
  var want = $VALUE$;
  var el = null;
  if (ref) el = __olvyByRef(ref);
  if (!el && selector) el = document.querySelector(selector);
  if (!el || el.localName !== 'select') {
    return JSON.stringify({
      ok: false,
      error: ref && !el ? 'no select matched — that ref may be stale; read_web_page again' : 'no select matched'
    });
  }
  var chosen = null;
  for (var i = 0; i < el.options.length && !chosen; i++) {
    var option = el.options[i];
    if (option.value === want || option.text.trim() === want) chosen = option;
  }
  if (!chosen) return JSON.stringify({ ok: false, error: 'no option matched' });
  el.value = chosen.value;
  el.dispatchEvent(new Event('change', { bubbles: true }));
  return JSON.stringify({ ok: true, selected: chosen.text.trim().slice(0, 80) });
})()
