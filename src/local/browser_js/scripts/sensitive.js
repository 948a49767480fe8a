function __olvySensitive(el) {
  if (!el) return null;
  if (String(el.type || '').toLowerCase() === 'password') return 'a password field';
  var auto = String((el.getAttribute && el.getAttribute('autocomplete')) || '').toLowerCase();
  if (auto.indexOf('cc-number') >= 0 || auto.indexOf('cc-csc') >= 0 || auto.indexOf('cc-exp') >= 0) {
    return 'a payment card field';
  }
  var named = (String(el.name || '') + ' ' + String(el.id || '')).toLowerCase();
  if (/card[\s\S]?number/.test(named) || named.indexOf('cvv') >= 0 || named.indexOf('cvc') >= 0) {
    return 'a payment card field';
  }
  return null;
}
