JSON.stringify({ ok: true, width: window.innerWidth, height: window.innerHeight })
