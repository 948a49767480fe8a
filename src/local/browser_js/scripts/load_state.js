JSON.stringify({ ready: document.readyState, title: document.title, url: String(location.href) })
