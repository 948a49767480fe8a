// What the update dialog and pill show.

export type UpdateKind = 'available' | 'whatsnew';

export interface UpdateInfo {
  readonly kind: UpdateKind;
  readonly version: string;
  /** Release notes in a small markdown subset; may be empty. */
  readonly notes: string;
  /** May be empty. */
  readonly date: string;
  /** Installs and restarts; for "whatsnew" it does nothing. Rejects when installing failed. */
  readonly install: () => Promise<void>;
}
