(function () {
  var active = document.activeElement;
  return JSON.stringify({
    url: String(location.href),
    title: document.title,
    active: active ? active.localName + '#' + (active.id || '') + '.' + String(active.className).slice(0, 40) : '',
    expanded: document.querySelectorAll('[aria-expanded="true"]').length,
    popups: document.querySelectorAll('[role=option],[role=listbox],[role=dialog],[role=menu]').length,
    len: document.body ? document.body.innerText.length : 0
  });
})()
