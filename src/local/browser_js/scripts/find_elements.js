(function () {
$REF_LIBRARY$
$PATH_AND_LABEL_LIBRARY$
  var LIMIT = $LIMIT$;
  var phrase = String($QUERY$).trim().toLowerCase();
  if (!phrase) return JSON.stringify({ ok: false, error: 'give a query to find' });
  var STOP = ['a', 'an', 'the', 'of', 'to', 'for', 'on', 'in', 'at', 'and', 'or', 'with', 'button', 'btn', 'link',
    'field', 'input', 'box', 'textbox', 'text', 'icon', 'element', 'tab', 'menu', 'item', 'option', 'dropdown',
    'select', 'checkbox', 'click', 'area', 'section', 'bar', 'form', 'control'];
  var words = phrase.split(/[^a-z0-9]+/).filter(function (word) {
    return word && STOP.indexOf(word) < 0;
  });
  function row(el) {
    return {
      ref: __olvyRefFor(el),
      tag: el.localName,
      type: el.type === '' || el.type == null ? undefined : el.type,
      text: __olvyLabel(el),
      selector: __olvyPath(el)
    };
  }
  var exact = [];
  var candidates = [];
  var found = document.querySelectorAll('$INTERACTIVE_SELECTOR$');
  for (var i = 0; i < found.length; i++) {
    var el = found[i];
    var box = el.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;
    var label = __olvyLabel(el);
    var haystack = [label, el.getAttribute('aria-label') || '', el.name || '', el.id || '',
      el.getAttribute('placeholder') || '', el.getAttribute('title') || ''].join(' ').toLowerCase();
    if (haystack.indexOf(phrase) >= 0) {
      if (exact.length < LIMIT) exact.push(el);
      continue;
    }
    var hits = 0;
    for (var w = 0; w < words.length; w++) {
      if (haystack.indexOf(words[w]) >= 0) hits += 1;
    }
    if (hits > 0) candidates.push({ el: el, hits: hits, length: label.length || 999, order: candidates.length });
  }
  if (exact.length) return JSON.stringify({ ok: true, matches: exact.map(row) });
  candidates.sort(function (a, b) {
    return b.hits - a.hits || a.length - b.length || a.order - b.order;
  });
  var everyWord = candidates.filter(function (candidate) {
    return candidate.hits === words.length;
  });
  var rowOf = function (candidate) {
    return row(candidate.el);
  };
  if (everyWord.length) {
    return JSON.stringify({
      ok: true,
      matches: everyWord.slice(0, LIMIT).map(rowOf),
      note: 'matched every word of the query, not the exact phrase'
    });
  }
  if (candidates.length) {
    return JSON.stringify({
      ok: false,
      error: 'nothing matched the whole query — the closest controls are in candidates; act on one of their refs if it is the one you meant',
      candidates: candidates.slice(0, 8).map(rowOf)
    });
  }
  return JSON.stringify({ ok: false, error: 'nothing matched — read_web_page lists every interactive element' });
})()
