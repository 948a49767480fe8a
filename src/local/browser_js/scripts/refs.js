function __olvyRefs() {
  var store = window.__olvyRefStore;
  if (!store) {
    store = { n: 0, byRef: {}, byEl: typeof WeakMap === 'function' ? new WeakMap() : null };
    window.__olvyRefStore = store;
  }
  return store;
}
function __olvyRefFor(el) {
  var store = __olvyRefs();
  if (store.byEl && store.byEl.has(el)) return store.byEl.get(el);
  store.n += 1;
  var ref = 'ref_' + store.n;
  if (store.byEl) store.byEl.set(el, ref);
  store.byRef[ref] = el;
  return ref;
}
function __olvyByRef(ref) {
  var store = __olvyRefs();
  if (!Object.prototype.hasOwnProperty.call(store.byRef, ref)) return null;
  var el = store.byRef[ref];
  return el && el.isConnected ? el : null;
}
