(function () {
$REF_LIBRARY$
$FINDER_LIBRARY$
  var ref = $REF$;
  var el = __olvyFind(ref, $SELECTOR$, $TEXT$);
  if (!el) return JSON.stringify({ ok: false, error: __olvyMissError(ref) });
  var answer = __olvyDescribe(el);
  el.scrollIntoView({ block: 'center', inline: 'center' });
  el.click();
  answer.ok = true;
  answer.clicked = answer.label || el.localName;
  return JSON.stringify(answer);
})()
