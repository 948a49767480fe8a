(function () {
  window.scrollBy(0, $AMOUNT$);
  return JSON.stringify({
    ok: true,
    y: window.scrollY,
    max: Math.max(0, document.documentElement.scrollHeight - window.innerHeight)
  });
})()
