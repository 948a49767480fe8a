(function () {
$REF_LIBRARY$
$FINDER_LIBRARY$
  var ref = $REF$;
  var el = __olvyFind(ref, $SELECTOR$, $TEXT$);
  if (!el) return JSON.stringify({ ok: false, error: __olvyMissError(ref) });
  var description = __olvyDescribe(el);
  el.scrollIntoView({ block: 'center', inline: 'center' });
  var box = el.getBoundingClientRect();
  var x = box.left + box.width / 2;
  var y = box.top + box.height / 2;
  ['pointerover', 'pointerenter', 'pointermove', 'mouseover', 'mouseenter', 'mousemove'].forEach(function (type) {
    try {
      el.dispatchEvent(new MouseEvent(type, {
        bubbles: type !== 'pointerenter' && type !== 'mouseenter',
        cancelable: true,
        clientX: x,
        clientY: y,
        view: window
      }));
    } catch (e) {}
  });
  return JSON.stringify({
    ok: true,
    hovered: description.label || el.localName,
    note: 'synthetic hover — JS-driven menus and tooltips open; a CSS-only :hover state does not'
  });
})()
