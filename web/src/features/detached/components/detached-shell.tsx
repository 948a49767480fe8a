import { useParams } from 'react-router';

/** A detached panel window's page; a placeholder until detached panels are built. */
export function DetachedShell() {
  const { panelType } = useParams();
  return (
    <main className="page">
      <p className="muted">The detached {panelType} panel is not available in this build yet.</p>
    </main>
  );
}
