function __olvyPath(el) {
  if (el.id) return '#' + CSS.escape(el.id);
  var steps = [];
  for (var node = el; node && node.nodeType === 1 && steps.length < 5; node = node.parentElement) {
    if (node.id) {
      steps.unshift('#' + CSS.escape(node.id));
      break;
    }
    var step = node.localName;
    var parent = node.parentElement;
    if (parent) {
      var same = 0;
      var position = 0;
      for (var sibling = parent.firstElementChild; sibling; sibling = sibling.nextElementSibling) {
        if (sibling.localName !== node.localName) continue;
        same += 1;
        if (sibling === node) position = same;
      }
      if (same > 1) step += ':nth-of-type(' + position + ')';
    }
    steps.unshift(step);
  }
  return steps.join(' > ');
}
function __olvyLabel(el) {
  var text = el.innerText || el.value || el.getAttribute('aria-label') ||
    el.getAttribute('placeholder') || el.getAttribute('name') || '';
  return String(text).trim().replace(/\s+/g, ' ').slice(0, 80);
}
