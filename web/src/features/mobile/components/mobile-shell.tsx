import { useParams } from 'react-router';

/** The narrow-window shell of a business workspace; a placeholder until it is built. */
export function MobileShell() {
  const { slug } = useParams();
  return (
    <main className="page">
      <h1>Olvy OS</h1>
      <p className="muted">The compact view of the workspace {slug} is not available in this build yet.</p>
    </main>
  );
}
