(function () {
  var from = String(location.href);
  history.back();
  return JSON.stringify({
    ok: true,
    from: from,
    note: 'going back — wait_for_page, then read_web_page (element refs reset on navigation)'
  });
})()
