import type { UpdateInfo } from '../update-info';

/** The small "Update" button near the top right while an update waits. */
export function UpdatePill({ info, onOpen }: { readonly info: UpdateInfo; readonly onOpen: () => void }) {
  return (
    <button
      type="button"
      className="update-pill"
      title={`Olvy OS v${info.version} available — click to update`}
      onClick={onOpen}
    >
      <span className="update-pill-dot" aria-hidden="true" />
      Update
    </button>
  );
}
