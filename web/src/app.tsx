export function App() {
  return (
    <main aria-busy="true">
      <p>Olvy OS is loading…</p>
    </main>
  );
}
