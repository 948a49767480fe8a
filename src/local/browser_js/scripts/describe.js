(function () {
$REF_LIBRARY$
$FINDER_LIBRARY$
  var ref = $REF$;
  var el = __olvyFind(ref, $SELECTOR$, $TEXT$);
  if (!el) return JSON.stringify({ ok: false, error: __olvyMissError(ref) });
  el.scrollIntoView({ block: 'center', inline: 'center' });
  var answer = __olvyDescribe(el);
  answer.ok = true;
  return JSON.stringify(answer);
})()
