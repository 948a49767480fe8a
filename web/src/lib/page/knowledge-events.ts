// Window events about knowledge entries that more than one view hears.

/** {id, title}: an entry was renamed; every view showing it updates its copy. */
export const KE_TITLE_CHANGED_EVENT = 'ke-title-changed';
/** {id}: the cloud reports an entry created or changed elsewhere; an open view of it reads it again. */
export const KE_EXTERNAL_UPDATE_EVENT = 'ke-external-update';

export interface TitleChange {
  readonly id: string;
  readonly title: string;
}

export const announceTitleChange = (change: TitleChange) =>
  window.dispatchEvent(new CustomEvent<TitleChange>(KE_TITLE_CHANGED_EVENT, { detail: change }));

/** The entry id an event names, or null. */
export function eventEntryId(event: Event): string | null {
  const detail = (event as CustomEvent<unknown>).detail;
  const id = typeof detail === 'object' && detail !== null ? (detail as { id?: unknown }).id : undefined;
  return typeof id === 'string' && id !== '' ? id : null;
}

/** The title change an event carries, or null. */
export function eventTitleChange(event: Event): TitleChange | null {
  const id = eventEntryId(event);
  const title = ((event as CustomEvent<unknown>).detail as { title?: unknown }).title;
  return id !== null && typeof title === 'string' ? { id, title } : null;
}
