// The files of a worker share one window: its document, navigator and their own properties.
// Loaded once per worker, before the first file, this keeps them as they were then, so that
// each file can put back what it changed (a size made read-only, a page made hidden, a leftover
// element) and the next file starts on the page the first one had.
type Snapshot = { target: object; descriptors: Record<PropertyKey, PropertyDescriptor> };

const page = typeof document === 'undefined' ? null : document;
// The canvas prototype too: the 3D test renderer replaces its getContext for good with one that
// answers WebGL, and a later file's page would then draw its 3D views on a context that cannot.
const pristine: Snapshot[] = page
  ? [window, page, navigator, HTMLCanvasElement.prototype].map((target) => ({
      target,
      descriptors: Object.getOwnPropertyDescriptors(target),
    }))
  : [];
const attributes = page
  ? [page.documentElement, page.body].map((element) => ({
      element,
      names: element.getAttributeNames().map((name) => [name, element.getAttribute(name)!] as const),
    }))
  : [];

const same = (a: PropertyDescriptor, b: PropertyDescriptor) =>
  a.value === b.value &&
  a.get === b.get &&
  a.set === b.set &&
  a.writable === b.writable &&
  a.enumerable === b.enumerable &&
  a.configurable === b.configurable;

function restoreProperties({ target, descriptors }: Snapshot): void {
  for (const key of Reflect.ownKeys(target)) {
    const now = Object.getOwnPropertyDescriptor(target, key)!;
    const before = descriptors[key as string];
    if (!before) {
      // A property laid over the prototype's (the document's `hidden`, the navigator's
      // `clipboard`): removed, the prototype's answers again. Globals a module set stay.
      if (target !== window && now.configurable && key in Object.getPrototypeOf(target)) {
        Reflect.deleteProperty(target, key);
      }
      continue;
    }
    if (same(before, now)) continue;
    if (now.configurable) Object.defineProperty(target, key, before);
    else if (now.writable) Reflect.set(target, key, before.value);
  }
}

/** Puts the page back as the worker's first file found it. */
export function restorePage(): void {
  if (!page) return;
  page.body.replaceChildren();
  for (const { element, names } of attributes) {
    for (const name of element.getAttributeNames()) element.removeAttribute(name);
    for (const [name, value] of names) element.setAttribute(name, value);
  }
  for (const snapshot of pristine) restoreProperties(snapshot);
}
