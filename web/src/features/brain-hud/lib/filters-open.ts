// Whether the memory panel's filters are expanded, kept for the session.
export const FILTERS_OPEN_KEY = 'olvy.brain.filters.open';

export function readFiltersOpen(): boolean {
  try {
    return window.sessionStorage.getItem(FILTERS_OPEN_KEY) !== '0';
  } catch {
    return true;
  }
}

export function writeFiltersOpen(open: boolean): void {
  try {
    window.sessionStorage.setItem(FILTERS_OPEN_KEY, open ? '1' : '0');
  } catch {
    // Unwritable storage only forgets the choice.
  }
}
